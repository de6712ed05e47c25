#include "ui/window_size.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QWidget>
#include <algorithm>

void fixWindowSize(QWidget* window, int designWidth, int designHeight)
{
    for (QLabel* label : window->findChildren<QLabel*>())
        if (!label->wordWrap()) label->setMinimumWidth(std::max(label->minimumWidth(), label->sizeHint().width()));
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (!button->objectName().isEmpty() && button->objectName() != QLatin1String("qt_spinbox_lineedit"))
            button->setMinimumWidth(std::max(button->minimumWidth(), button->sizeHint().width()));
    if (window->layout()) window->layout()->activate();
    const QSize hint = window->sizeHint().expandedTo(window->minimumSizeHint());
    window->setFixedSize(std::max(designWidth, hint.width()), std::max(designHeight, hint.height()));
}
