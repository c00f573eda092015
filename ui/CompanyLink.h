#pragma once
// The code and database link of the company a summary was queried for,
// read again by its short name as the Query button reads them, so that the
// commands on the shown rows reach the same sales through the same link.

#include <QString>

#include <optional>

namespace qelvan::ui {

struct CompanyLink {
    QString code;
    QString link;
};

/// Runs the company lookup statement through the default session. Nothing
/// when the company has no row or no link (the window's query would not have
/// run either); database errors propagate.
std::optional<CompanyLink> lookUpCompany(const QString& shortName);

/// "公司“<name>”没有数据库链接！": what the commands say when there is none.
QString noLinkMessage(const QString& shortName);

} // namespace qelvan::ui
