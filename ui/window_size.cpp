/*
 * Sizes a window to at least its design size and at least what its captions need. designSize
 * raises the minimum width of each unwrapped label and each named button to its text's hint, makes
 * every layout recompute, and takes the larger of the design size and the window's hint.
 * fixWindowSize then fixes that size, while sizeResizableWindow makes it the minimum and the
 * starting size.
 */
#include "ui/window_size.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QWidget>
#include <algorithm>

namespace {

QSize designSize(QWidget* window, int designWidth, int designHeight)
{
    for (QLabel* label : window->findChildren<QLabel*>())
        if (!label->wordWrap()) label->setMinimumWidth(std::max(label->minimumWidth(), label->sizeHint().width()));
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (!button->objectName().isEmpty() && button->objectName() != QLatin1String("qt_spinbox_lineedit"))
            button->setMinimumWidth(std::max(button->minimumWidth(), button->sizeHint().width()));
    // Sizes changed since the layouts last looked (a grid's least width) count: every layout asks again.
    for (QLayout* layout : window->findChildren<QLayout*>())
        layout->invalidate();
    if (window->layout()) window->layout()->activate();
    // Expanded to the minimum hint so neither dimension falls below what the layout insists on.
    const QSize hint = window->sizeHint().expandedTo(window->minimumSizeHint());
    return {std::max(designWidth, hint.width()), std::max(designHeight, hint.height())};
}

} // namespace

void fixWindowSize(QWidget* window, int designWidth, int designHeight)
{
    window->setFixedSize(designSize(window, designWidth, designHeight));
}

void sizeResizableWindow(QWidget* window, int designWidth, int designHeight)
{
    const QSize size = designSize(window, designWidth, designHeight);
    window->setMinimumSize(size);
    window->resize(size);
}
