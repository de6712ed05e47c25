#pragma once
// Data-bound views over a query: the grid, the navigator and the field label.
#include <QAbstractTableModel>
#include <QLabel>
#include <QTableView>
#include <QWidget>
#include <functional>

class Query;
class QToolButton;

// Ties a view to its query: the view is told of every change, and the tie is let go when either side goes.
class QueryLink {
  public:
    QueryLink() = default;
    QueryLink(const QueryLink&) = delete;
    QueryLink& operator=(const QueryLink&) = delete;
    ~QueryLink();
    void reset(Query* query, std::function<void(int change)> onChange);
    Query* query() const { return query_; }

  private:
    Query* query_ = nullptr;
    int observer_ = 0;
};

struct GridColumn {
    QString field;
    QString title;
    int width = 64;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// "Field|Title|Width|left/center/right;..." as a form writes a grid's columns (the "columns" property).
QList<GridColumn> parseGridColumns(const QString& form);

class QueryTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit QueryTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    void setQuery(Query* query);
    void setColumns(QList<GridColumn> columns);
    const QList<GridColumn>& columns() const { return columns_; }
    void reset();
    void currentChanged(int oldRow, int newRow);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    Query* query_ = nullptr;
    QList<GridColumn> columns_;
    QList<int> fieldIndex_;
};

// A read-only grid with whole-row selection: selecting a row moves the query, moving the query moves the
// selection. A closed query shows an empty grid.
class DBGrid : public QTableView {
    Q_OBJECT
  public:
    explicit DBGrid(QWidget* parent = nullptr);
    ~DBGrid() override;
    void setQuery(Query* query);
    Query* query() const { return link_.query(); }
    // Cell text as shown, for the current view of the query.
    QString cellText(int row, const QString& field) const;

  private:
    void onQueryChange(int change);
    void syncSelection();
    void onCurrentRowChanged(const QModelIndex& current);

    QueryLink link_;
    QueryTableModel* model_;
    bool syncing_ = false;
    int shownRow_ = -1;
};

// First, prior, next, last. The widget's own enabled state is the window's; its buttons follow the query.
class DBNavigator : public QWidget {
    Q_OBJECT
  public:
    explicit DBNavigator(QWidget* parent = nullptr);
    ~DBNavigator() override;
    void setQuery(Query* query);
    QToolButton* button(const QString& which) const;

  private:
    void update();
    QueryLink link_;
    QToolButton* first_;
    QToolButton* prior_;
    QToolButton* next_;
    QToolButton* last_;
};

// Shows one field of the current row as text (the "dataField" property).
class DBText : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
  public:
    explicit DBText(QWidget* parent = nullptr);
    ~DBText() override;
    void setQuery(Query* query);
    QString dataField() const { return field_; }
    void setDataField(const QString& field);

  private:
    void update();
    QueryLink link_;
    QString field_;
};
