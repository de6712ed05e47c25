#include "ui/data_views.h"

#include "data/query.h"
#include "ui/guard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QToolButton>

QList<GridColumn> parseGridColumns(const QString& spec)
{
    QList<GridColumn> columns;
    for (const QString& part : spec.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList f = part.split(QLatin1Char('|'));
        GridColumn c;
        c.field = f.value(0).trimmed();
        c.title = f.value(1, c.field);
        c.width = f.value(2, QStringLiteral("64")).toInt();
        const QString align = f.value(3).trimmed();
        c.alignment = align == QLatin1String("center")  ? Qt::AlignHCenter
                      : align == QLatin1String("right") ? Qt::AlignRight
                                                        : Qt::AlignLeft;
        columns << c;
    }
    return columns;
}

void QueryTableModel::setQuery(Query* query)
{
    beginResetModel();
    query_ = query;
    endResetModel();
}

void QueryTableModel::setColumns(QList<GridColumn> columns)
{
    beginResetModel();
    columns_ = std::move(columns);
    endResetModel();
}

void QueryTableModel::reset()
{
    beginResetModel();
    fieldIndex_.clear();
    if (query_ && query_->active())
        for (const GridColumn& c : columns_) fieldIndex_ << query_->fieldIndex(c.field);
    endResetModel();
}

void QueryTableModel::currentChanged(int oldRow, int newRow)
{
    if (oldRow >= 0) emit headerDataChanged(Qt::Vertical, oldRow, oldRow);
    if (newRow >= 0) emit headerDataChanged(Qt::Vertical, newRow, newRow);
}

int QueryTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !query_ || !query_->active()) return 0;
    return query_->recordCount();
}

int QueryTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(columns_.size()); }

QVariant QueryTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !query_ || !query_->active()) return {};
    if (role == Qt::DisplayRole) {
        // A row is read from the engine when it is first shown; a failure there shows an empty cell, as
        // painting is no place for an error box.
        try {
            return query_->textAt(index.row(), fieldIndex_.value(index.column(), -1));
        } catch (const std::exception&) {
            return QString();
        }
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(columns_[index.column()].alignment | Qt::AlignVCenter);
    return {};
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return section < columns_.size() ? columns_[section].title : QVariant();
    return query_ && query_->active() && query_->recNo() == section + 1 ? QStringLiteral("▶") : QString();
}

DBGrid::DBGrid(QWidget* parent) : QTableView(parent), model_(new QueryTableModel(this))
{
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(14);
    horizontalHeader()->setHighlightSections(false);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { onCurrentRowChanged(current); });
}

DBGrid::~DBGrid()
{
    if (query_) query_->removeObserver(observer_);
}

void DBGrid::setQuery(Query* query)
{
    if (query_) query_->removeObserver(observer_);
    query_ = query;
    if (model_->columns().isEmpty()) model_->setColumns(parseGridColumns(property("columns").toString()));
    model_->setQuery(query);
    // The design widths, widened where the title or a date in the desktop's font would not fit.
    const int dateWidth = fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 10;
    for (int i = 0; i < model_->columns().size(); ++i) {
        const GridColumn& c = model_->columns()[i];
        int width = std::max(c.width, horizontalHeader()->fontMetrics().horizontalAdvance(c.title) + 14);
        if (isDateColumn(c.field)) width = std::max(width, dateWidth);
        setColumnWidth(i, width);
    }
    if (query_) observer_ = query_->addObserver([this](Query::Change c) { onQueryChange(static_cast<int>(c)); });
    model_->reset();
    syncSelection();
}

QString DBGrid::cellText(int row, const QString& field) const
{
    if (!query_) return {};
    return query_->textAt(row, query_->fieldIndex(field));
}

void DBGrid::onQueryChange(int change)
{
    if (static_cast<Query::Change>(change) == Query::Change::Destroyed) {
        query_ = nullptr;
        model_->setQuery(nullptr);
        return;
    }
    if (static_cast<Query::Change>(change) != Query::Change::Scrolled) {
        syncing_ = true;
        model_->reset();
        syncing_ = false;
        shownRow_ = -1;
    }
    syncSelection();
}

void DBGrid::syncSelection()
{
    if (!query_ || !query_->active() || query_->isEmpty()) return;
    const int row = query_->recNo() - 1;
    model_->currentChanged(shownRow_, row);
    shownRow_ = row;
    if (currentIndex().row() == row) return;
    syncing_ = true;
    const QModelIndex index = model_->index(row, std::max(0, currentIndex().column()));
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
    syncing_ = false;
}

void DBGrid::onCurrentRowChanged(const QModelIndex& current)
{
    if (syncing_ || !query_ || !current.isValid()) return;
    guarded([&] { query_->moveTo(current.row() + 1); });
}

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto make = [&](const char* name, const QString& text, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(tip);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
        return b;
    };
    first_ = make("first", QStringLiteral("|◀"), QStringLiteral("První záznam"));
    prior_ = make("prior", QStringLiteral("◀"), QStringLiteral("Předchozí záznam"));
    next_ = make("next", QStringLiteral("▶"), QStringLiteral("Další záznam"));
    last_ = make("last", QStringLiteral("▶|"), QStringLiteral("Poslední záznam"));
    connect(first_, &QToolButton::clicked, this, [this] { guarded([&] { if (query_) query_->first(); }); });
    connect(prior_, &QToolButton::clicked, this, [this] { guarded([&] { if (query_) query_->prior(); }); });
    connect(next_, &QToolButton::clicked, this, [this] { guarded([&] { if (query_) query_->next(); }); });
    connect(last_, &QToolButton::clicked, this, [this] { guarded([&] { if (query_) query_->last(); }); });
    update();
}

DBNavigator::~DBNavigator()
{
    if (query_) query_->removeObserver(observer_);
}

void DBNavigator::setQuery(Query* query)
{
    if (query_) query_->removeObserver(observer_);
    query_ = query;
    if (query_)
        observer_ = query_->addObserver([this](Query::Change c) {
            if (c == Query::Change::Destroyed) query_ = nullptr;
            update();
        });
    update();
}

QToolButton* DBNavigator::button(const QString& which) const { return findChild<QToolButton*>(which); }

void DBNavigator::update()
{
    const bool open = query_ && query_->active() && !query_->isEmpty();
    const bool atFirst = !open || query_->recNo() <= 1;
    const bool atLast = !open || query_->recNo() >= query_->recordCount();
    first_->setEnabled(!atFirst);
    prior_->setEnabled(!atFirst);
    next_->setEnabled(!atLast);
    last_->setEnabled(!atLast);
}

DBText::DBText(QWidget* parent) : QLabel(parent) {}

DBText::~DBText()
{
    if (query_) query_->removeObserver(observer_);
}

void DBText::setQuery(Query* query)
{
    if (query_) query_->removeObserver(observer_);
    query_ = query;
    if (query_)
        observer_ = query_->addObserver([this](Query::Change c) {
            if (c == Query::Change::Destroyed) query_ = nullptr;
            update();
        });
    update();
}

void DBText::setDataField(const QString& field)
{
    field_ = field;
    update();
}

void DBText::update() { setText(query_ && query_->active() ? query_->text(field_) : QString()); }
