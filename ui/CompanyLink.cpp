/*
 * Reads a company's code and database link by short name through the VUQ database, and words the
 * message for a company without a link.
 */
#include "CompanyLink.h"

#include "CommonFunc.h"
#include "SalesStatements.h"

#include "db/Query.h"

namespace qelvan::ui {

std::optional<CompanyLink> lookUpCompany(const QString& shortName)
{
    db::Query query;
    query.setDatabaseName(QStringLiteral("VUQ"));
    OpenQuery(query, sales::companyLookupStatement(shortName));
    // No row, and a row with an empty DBLINK, both give nothing, so callers handle one case.
    if (query.eof())
        return std::nullopt;
    CompanyLink company{query.asString(QStringLiteral("GSDM00")), query.asString(QStringLiteral("DBLINK"))};
    if (company.link.isEmpty())
        return std::nullopt;
    return company;
}

QString noLinkMessage(const QString& shortName)
{
    return QStringLiteral("公司“%1”没有数据库链接！").arg(shortName);
}

} // namespace qelvan::ui
