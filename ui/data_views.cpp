/*
 * Binds Qt views to a Query through QueryLink, which registers an observer with the query and
 * forwards each change to the view as an int. DBGrid wraps a QueryTableModel that reads cells
 * lazily from the query, using field indexes resolved on each reset. It paints them with a
 * delegate that caches laid-out text. It keeps the selection and the query's current record in
 * step both ways, and syncing_ suppresses the echo of its own changes. DBNavigator enables its
 * four buttons by the record position, and DBText shows one field; both refresh on every change.
 */
#include "ui/data_views.h"

#include "data/base/status_words.h"
#include "data/db/query.h"
#include "data/db/schema.h"
#include "ui/guard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QPainter>
#include <QStaticText>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>

// Detaches from the query, so the observer, which captures this, is not called after the link is
// gone.
QueryLink::~QueryLink()
{
    reset(nullptr, {});
}

// The old observer is removed before the new one is attached, so a link watches at most one query;
// passing null only detaches.
void QueryLink::reset(Query* query, std::function<void(int)> onChange)
{
    if (query_) query_->removeObserver(observer_);
    query_ = query;
    if (query_)
        observer_ = query_->addObserver([this, onChange = std::move(onChange)](Query::Change c) {
            // On Destroyed the pointer is cleared before the view is told, so the view's handler
            // sees no query and the destructor does not remove an observer from a query that is
            // going away.
            if (c == Query::Change::Destroyed) query_ = nullptr;
            onChange(static_cast<int>(c));
        });
}

// For example, "Jmeno|Jméno|120|center;Stav" gives Jmeno titled Jméno, 120 wide and centred, and
// Stav titled Stav, 64 wide and left-aligned; empty parts between semicolons are skipped.
QList<GridColumn> parseGridColumns(const QString& form)
{
    QList<GridColumn> columns;
    for (const QString& part : form.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList f = part.split(QLatin1Char('|'));
        GridColumn c;
        c.field = f.value(0).trimmed();
        c.title = f.value(1, c.field);
        // A width that is not a number becomes 0; DBGrid::setQuery later widens it at least to its
        // title.
        c.width = f.value(2, QStringLiteral("64")).toInt();
        const QString align = f.value(3).trimmed();
        c.alignment = align == QLatin1String("center")  ? Qt::AlignHCenter
                      : align == QLatin1String("right") ? Qt::AlignRight
                                                        : Qt::AlignLeft;
        columns << c;
    }
    return columns;
}

// Resets the views but does not rebuild fieldIndex_, so reset() must follow before cells show the
// new query's data.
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

// Each column's field is resolved to the query's index once, so data() looks up no names per cell;
// for a closed query the list stays empty.
void QueryTableModel::reset()
{
    beginResetModel();
    fieldIndex_.clear();
    if (query_ && query_->active())
        for (const GridColumn& c : columns_)
            fieldIndex_ << query_->fieldIndex(c.field);
    endResetModel();
}

// Repaints only the two rows of the vertical header, so the ▶ marker moves without resetting the
// model.
void QueryTableModel::currentChanged(int oldRow, int newRow)
{
    if (oldRow >= 0) emit headerDataChanged(Qt::Vertical, oldRow, oldRow);
    if (newRow >= 0) emit headerDataChanged(Qt::Vertical, newRow, newRow);
}

int QueryTableModel::rowCount(const QModelIndex& parent) const
{
    // The table has as many rows as the query has records, and only while the query is active.
    if (parent.isValid() || !query_ || !query_->active()) return 0;
    return query_->recordCount();
}

int QueryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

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
    // recNo is 1-based, so section 0 carries the marker when recNo is 1.
    return query_ && query_->active() && query_->recNo() == section + 1 ? QStringLiteral("▶") : QString();
}

namespace {

// The row indicator column: its width is fixed, so its size needs no look at the rows' headers, which
// the stock header would measure for a hundred rows at every reopening of the list.
class RowIndicator : public QHeaderView {
  public:
    explicit RowIndicator(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}
    // Uses the fixed width and the default row height instead of measuring each row's header.
    QSize sizeHint() const override { return {width(), defaultSectionSize()}; }
};

// Draws a cell as the style does, but keeps each text laid out for the next paint: a list reopened on
// every keystroke repaints the same names and titles over and over, and laying out text is most of the
// cost of painting a cell.
class CellDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = opt.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        // A cell with neither icon nor check box is all text; the style would measure the text to say so.
        QRect textRect = opt.features & (QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator)
                             ? style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget)
                             : opt.rect;
        const QString text = opt.text;
        // The text is removed so that the style draws only the background, selection and focus;
        // the text itself is drawn below from the cache.
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget); // background, selection, focus
        if (text.isEmpty()) return;

        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        textRect.adjust(margin, 0, -margin, 0);
        QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        // An enabled cell in a window that is not active takes the Inactive colours, as the style
        // would.
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active)) group = QPalette::Inactive;
        const QStaticText& laidOut = layout(text, opt.font, textRect.width(), opt.textElideMode);
        // Placed as the style places a text line: centred or right-aligned to the fraction of a pixel.
        const QSizeF size = laidOut.size();
        // visualAlignment swaps left and right for right-to-left text, so the flags tested below
        // name the side on screen.
        const Qt::Alignment horizontal = QStyle::visualAlignment(opt.direction, opt.displayAlignment);
        qreal x = textRect.left();
        if (horizontal & Qt::AlignHCenter)
            x += (textRect.width() - size.width()) / 2;
        else if (horizontal & Qt::AlignRight)
            x += textRect.width() - size.width();
        // Only the vertical position is taken from alignedRect; the horizontal one was worked out
        // above with fractions of a pixel.
        const QRect line =
            QStyle::alignedRect(opt.direction, (opt.displayAlignment & Qt::AlignVertical_Mask) | Qt::AlignLeft,
                                QSize(textRect.width(), int(size.height())), textRect);
        painter->save();
        // Clipped to the cell, so the text never draws over its neighbours.
        painter->setClipRect(opt.rect);
        painter->setFont(opt.font);
        painter->setPen(
            opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawStaticText(QPointF(x, line.top()), laidOut);
        painter->restore();
    }

  private:
    const QStaticText& layout(const QString& text, const QFont& font, int width, Qt::TextElideMode elide) const
    {
        // The cache holds layouts for one font only; a different font empties it.
        if (!(font == font_)) {
            cache_.clear();
            font_ = font;
        }
        // NUL separators keep the parts apart, so text "ab" at width 12 and text "ab1" at width 2
        // give different keys.
        const QString key = text + QChar(0) + QString::number(width) + QChar(0) + QString::number(elide);
        auto it = cache_.find(key);
        if (it != cache_.end()) return *it;
        // Past 4000 entries the whole cache is dropped rather than evicted one entry at a time,
        // which bounds its size.
        if (cache_.size() > 4000) cache_.clear();
        const QFontMetrics metrics(font);
        // Elides only a text wider than the cell, so a text that fits keeps its exact string.
        QStaticText laidOut(metrics.horizontalAdvance(text) > width ? metrics.elidedText(text, elide, width) : text);
        laidOut.setTextFormat(Qt::PlainText);
        // prepare lays the text out now, so drawStaticText needs no layout at paint time.
        laidOut.prepare(QTransform(), font);
        // The returned reference points into the hash; paint uses it before layout can be called
        // again and change the hash.
        return *cache_.insert(key, laidOut);
    }

    mutable QFont font_;
    mutable QHash<QString, QStaticText> cache_; // by text, width and elision, all in font_
};

} // namespace

DBGrid::DBGrid(QWidget* parent) : QTableView(parent), model_(new QueryTableModel(this))
{
    setVerticalHeader(new RowIndicator(this));
    setItemDelegate(new CellDelegate(this));
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    // Rows are the font's height plus four pixels and cannot be resized, so the view does not
    // measure rows.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(14);
    horizontalHeader()->setHighlightSections(false);
    // Every current-row change, whether from the user or from syncSelection, arrives here;
    // syncing_ tells the two apart.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { onCurrentRowChanged(current); });
}

DBGrid::~DBGrid() = default;

void DBGrid::setQuery(Query* query)
{
    // Columns come from the "columns" property only on the first setQuery; later calls keep them.
    if (model_->columns().isEmpty()) model_->setColumns(parseGridColumns(property("columns").toString()));
    model_->setQuery(query);
    // The design widths, widened where the title or a date in the desktop's font would not fit. A grid whose
    // property "stretch" names a column shows every column: that one takes the room the others leave, and the
    // grid is never narrower than all of them at their widths.
    const int dateWidth = fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 10;
    // A status column holds a medium's or an open loan's word whole.
    int statusWidth = 0;
    for (const QString& word : {stav::Nepujceno, stav::Vypujceno, stav::Nevraceno, stav::Zniceno})
        statusWidth = std::max(statusWidth, fontMetrics().horizontalAdvance(word) + 10);
    const QString stretch = property("stretch").toString();
    int allColumns = 0;
    for (int i = 0; i < model_->columns().size(); ++i) {
        const GridColumn& c = model_->columns()[i];
        // Each column is at least its design width and its title's width plus 14 pixels; for
        // example, a column 64 wide whose title is 80 pixels wide becomes 94.
        int width = std::max(c.width, horizontalHeader()->fontMetrics().horizontalAdvance(c.title) + 14);
        if (isDateColumn(c.field)) width = std::max(width, dateWidth);
        if (c.field.compare(QLatin1String("Stav"), Qt::CaseInsensitive) == 0) width = std::max(width, statusWidth);
        setColumnWidth(i, width);
        allColumns += width;
        if (!stretch.isEmpty() && c.field.compare(stretch, Qt::CaseInsensitive) == 0)
            horizontalHeader()->setSectionResizeMode(i, QHeaderView::Stretch);
    }
    if (!stretch.isEmpty()) {
        // The minimum adds the row indicator, both frames and a vertical scroll bar to the
        // columns' sum, so stretching never squeezes a column below its width.
        setMinimumWidth(allColumns + verticalHeader()->width() + 2 * frameWidth() +
                        style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
        // Its room is kept while a label stands in its place.
        QSizePolicy policy = sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        setSizePolicy(policy);
    }
    // The link is tied before reset and syncSelection, because syncSelection reads the query
    // through link_ rather than through the model.
    link_.reset(query, [this](int change) { onQueryChange(change); });
    model_->reset();
    syncSelection();
}

QString DBGrid::cellText(int row, const QString& field) const
{
    const Query* q = link_.query();
    // Reads the query directly, so any field works, shown in a column or not; unlike data(), no
    // exception is caught here.
    return q ? q->textAt(row, q->fieldIndex(field)) : QString();
}

void DBGrid::onQueryChange(int change)
{
    // The model lets go of the query; link_ has already cleared its pointer, so syncSelection
    // would do nothing anyway.
    if (static_cast<Query::Change>(change) == Query::Change::Destroyed) {
        model_->setQuery(nullptr);
        return;
    }
    // Scrolled only moves the current record, so the rows are kept. Any other change rebuilds the
    // model, with syncing_ silencing the selection changes the reset causes, and shownRow_ is
    // forgotten because the old marker row is gone.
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
    const Query* q = link_.query();
    // A closed, absent or empty query leaves the selection as it is.
    if (!q || !q->active() || q->isEmpty()) return;
    const int row = q->recNo() - 1;
    // The marker moves even when the selection already sits on the row, as after a user's click
    // that the query followed.
    model_->currentChanged(shownRow_, row);
    shownRow_ = row;
    if (currentIndex().row() == row) return;
    syncing_ = true;
    // The current column is kept, or column 0 when no cell is current.
    const QModelIndex index = model_->index(row, std::max(0, currentIndex().column()));
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
    syncing_ = false;
}

void DBGrid::onCurrentRowChanged(const QModelIndex& current)
{
    Query* q = link_.query();
    // Changes caused by syncSelection or by a reset are ignored, so only the user's selection
    // moves the query; recNo is 1-based, hence the +1.
    if (syncing_ || !q || !current.isValid()) return;
    guarded([&] { q->moveTo(current.row() + 1); });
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
        // The buttons take no focus, so clicking them leaves the focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
        return b;
    };
    first_ = make("first", QStringLiteral("|◀"), QStringLiteral("První záznam"));
    prior_ = make("prior", QStringLiteral("◀"), QStringLiteral("Předchozí záznam"));
    next_ = make("next", QStringLiteral("▶"), QStringLiteral("Další záznam"));
    last_ = make("last", QStringLiteral("▶|"), QStringLiteral("Poslední záznam"));
    // Each button calls its Query member on whatever query the link holds at the moment of the
    // click, so a later setQuery needs no reconnecting.
    const auto moves = [this](QToolButton* button, void (Query::*step)()) {
        connect(button, &QToolButton::clicked, this, [this, step] {
            guarded([&] {
                if (Query* q = link_.query()) (q->*step)();
            });
        });
    };
    moves(first_, &Query::first);
    moves(prior_, &Query::prior);
    moves(next_, &Query::next);
    moves(last_, &Query::last);
    // No query is linked yet, so this first update disables all four buttons.
    update();
}

DBNavigator::~DBNavigator() = default;

void DBNavigator::setQuery(Query* query)
{
    // Any change, Destroyed included, only refreshes the buttons; for a destroyed query the link
    // already holds null.
    link_.reset(query, [this](int) { update(); });
    update();
}

QToolButton* DBNavigator::button(const QString& which) const
{
    return findChild<QToolButton*>(which);
}

void DBNavigator::update()
{
    const Query* q = link_.query();
    const bool open = q && q->active() && !q->isEmpty();
    // At record 1 of 5, first and prior are disabled and next and last enabled; with a single
    // record, all four are off.
    const bool atFirst = !open || q->recNo() <= 1;
    const bool atLast = !open || q->recNo() >= q->recordCount();
    first_->setEnabled(!atFirst);
    prior_->setEnabled(!atFirst);
    next_->setEnabled(!atLast);
    last_->setEnabled(!atLast);
}

DBText::DBText(QWidget* parent) : QLabel(parent) {}

DBText::~DBText() = default;

void DBText::setQuery(Query* query)
{
    link_.reset(query, [this](int) { update(); });
    update();
}

void DBText::setDataField(const QString& field)
{
    field_ = field;
    update();
}

void DBText::update()
{
    const Query* q = link_.query();
    // An absent or closed query shows empty text.
    setText(q && q->active() ? q->text(field_) : QString());
}
