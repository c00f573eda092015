/*
 * Shows information boxes and reopens a query with a new statement, either one statement text or a
 * statement gathered over several links, opening it under a busy cursor.
 */
#include "CommonFunc.h"

#include "app/BusyCursor.h"
#include "app/MessageBox.h"
#include "db/Query.h"

void MsgInfo(const QString& text)
{
    qelvan::app::MessageRequest request;
    request.caption = QStringLiteral("系统提示");
    request.text = text;
    request.icon = qelvan::app::MessageIcon::Information;
    qelvan::app::showMessage(request);
}

void OpenQuery(qelvan::db::Query& query, const QString& statement)
{
    // Closed first so the statement is replaced only on a closed query.
    query.close();
    query.sql().clear();
    query.sql().append(statement);
    // Made after the statement is set, so the busy cursor spans only the open.
    const qelvan::app::BusyCursor busy;
    query.open();
}

void OpenQuery(qelvan::db::Query& query, qelvan::GatheredStatement statement)
{
    query.close();
    query.setGathered(std::move(statement));
    const qelvan::app::BusyCursor busy;
    query.open();
}
