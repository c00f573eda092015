#pragma once
// Links a data-aware control to a query; the control listens to the query's
// signals through it and follows it when the link is pointed elsewhere.

#include <QObject>

namespace qelvan::db {

class Query;

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* owner = nullptr);
    /// A query freed before its data source unlinks itself.
    void setDataSet(Query* query);
    Query* dataSet() const;
signals:
    void dataSetChanged(qelvan::db::Query* query);
private:
    Query* m_query = nullptr;
};

} // namespace qelvan::db
