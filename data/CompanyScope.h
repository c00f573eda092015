#pragma once
// What a summary covers, as one value: one company (code and link), or the
// companies of a head office's list (全部公司). Each item of the company box
// carries one; SummaryService resolves it to the companies it reaches. A new
// kind of scope (a region, a chosen set) is a new kind here and its case in
// SummaryService::resolve, nothing else.

#include "SalesStatements.h"

#include <QMetaType>
#include <QString>

#include <vector>

namespace qelvan::sales {

class CompanyScope {
public:
    enum class Kind {
        None,         ///< no company: the empty item of an unknown code
        One,          ///< one company of the list
        HeadOffice,   ///< every company of the list of a head office
    };

    CompanyScope() = default;
    static CompanyScope one(Company company)
    {
        CompanyScope scope;
        scope.m_kind = Kind::One;
        scope.m_company = std::move(company);
        return scope;
    }
    /// The companies the list of `companyCode`'s head office holds, read
    /// again from the company table when the summary is asked for.
    static CompanyScope headOfficeOf(QString companyCode)
    {
        CompanyScope scope;
        scope.m_kind = Kind::HeadOffice;
        scope.m_company.code = std::move(companyCode);
        return scope;
    }

    Kind kind() const { return m_kind; }
    /// One: the company. HeadOffice: the signed-in company, by code.
    const Company& company() const { return m_company; }

    /// The same scope: one company by its identity (Company::sameAs), a head
    /// office by the company it was asked for.
    bool sameAs(const CompanyScope& other) const
    {
        if (m_kind != other.m_kind)
            return false;
        if (m_kind == Kind::One)
            return m_company.sameAs(other.m_company);
        return m_company.code == other.m_company.code;
    }

private:
    Kind m_kind = Kind::None;
    Company m_company;
};

/// A scope as one summary reaches it.
struct ResolvedScope {
    /// The companies whose sales it adds up, each once, in the list's order.
    std::vector<Company> companies;
    /// The companies of the scope no summary reaches: those without a link.
    std::vector<Company> leftOut;
    /// What the window, the print-out and the files call the rows' owner.
    QString name;
};

} // namespace qelvan::sales

Q_DECLARE_METATYPE(qelvan::sales::CompanyScope)
