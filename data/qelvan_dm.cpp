#include "qelvan_dm.h"

#include "SummaryFields.h"

using qelvan::db::DataSource;
using qelvan::db::FieldDef;
using qelvan::db::FieldType;
using qelvan::db::Query;

Tdm* dm = nullptr;
QStringList dll_params;

namespace {

Query* makeQuery(QObject* owner, const char* name)
{
    auto* query = new Query(owner);
    query->setObjectName(QString::fromLatin1(name));
    query->setDatabaseName(QStringLiteral("VUQ"));
    return query;
}

} // namespace

Tdm::Tdm(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dm"));
    qry_xstgjfp1 = makeQuery(this, "qry_xstgjfp1");
    // The persistent fields in the module's declared order; what each holds
    // is the summary row's own description.
    for (const char* column : {"SPDM00", "SL0000", "JE0000", "SE0000", "SPMC00", "DJIA00", "BHSJE0"}) {
        const qelvan::sales::SummaryField& f = *qelvan::sales::summaryField(QLatin1String(column));
        const FieldType type = f.kind == qelvan::sales::FieldKind::Text ? FieldType::String : FieldType::Float;
        qry_xstgjfp1->addField(FieldDef{QStringLiteral("qry_xstgjfp1") + f.name(), f.name(), type, f.size});
    }

    qry_temp = makeQuery(this, "qry_temp");

    ds_xstgjfp1 = new DataSource(this);
    ds_xstgjfp1->setObjectName(QStringLiteral("ds_xstgjfp1"));
    ds_xstgjfp1->setDataSet(qry_xstgjfp1);
}

// The data source goes first so nothing bound to it sees a half-destroyed query.
Tdm::~Tdm()
{
    delete ds_xstgjfp1;
    qry_xstgjfp1->close();
    qry_temp->close();
}
