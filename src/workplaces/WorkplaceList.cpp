/*
 * Builds the SQL pieces and filter of the workplace list register. The select joins each row of
 * sets with per-GUID_ counts and in_dat ranges from compl, form and mee. Each of these is computed
 * in a grouped subquery, so one row of sets stays one row. The register places its condition
 * between the select and the order. The local workplace's key is read by a separate query and
 * passed to the current-year filter as a parameter.
 */
#include "workplaces/WorkplaceList.h"

#include "framework/DataSet.h"

QString WorkplaceListSelect()
{
    return QStringLiteral(
        "select s.*, c.cnt, c.in_dat_min, c.in_dat_max, f.f_cnt, f.f_in_dat_min, f.f_in_dat_max,"
        " m.m_cnt, m.m_in_dat_min, m.m_in_dat_max , iif(s.SMO=1,'СМО','TARVIS') as SMO_"
        " from (( sets s "
        " left join (  select guid_, min(in_dat) as in_dat_min, max(in_dat) as in_dat_max, count(*) as cnt"
        "  from compl  group by guid_  ) c on c.guid_=s.guid_ )"
        " left join (  select guid_, min(in_dat) as f_in_dat_min, max(in_dat) as f_in_dat_max,"
        " count(*) as f_cnt  from form  group by guid_  ) f on f.guid_=s.guid_ )"
        " left join (  select guid_, min(in_dat) as m_in_dat_min, max(in_dat) as m_in_dat_max,"
        " count(*) as m_cnt  from mee  group by guid_  ) m on m.guid_=s.guid_ ");
}

QString WorkplaceListOrder()
{
    return QStringLiteral(" order by s.SMO desc, s.SMONAME, s.CLIENT, s.SETS_ID");
}

QStringList WorkplaceListDateColumns()
{
    return {QStringLiteral("IN_DAT_MIN"),   QStringLiteral("IN_DAT_MAX"),   QStringLiteral("F_IN_DAT_MIN"),
            QStringLiteral("F_IN_DAT_MAX"), QStringLiteral("M_IN_DAT_MIN"), QStringLiteral("M_IN_DAT_MAX")};
}

QVariant LocalWorkplaceId(const QSqlDatabase& local)
{
    DataSet query(local.connectionName());
    // min over an empty table still yields one row holding NULL, so fieldValue reads a null value
    // rather than finding no row.
    query.setSql(QStringLiteral("select min(SETS_ID) as LOCAL_ID from sets"));
    query.open();
    return query.fieldValue(QStringLiteral("LOCAL_ID"));
}

WorkplaceListFilter WorkedThisYearFilter(const QVariant& localWorkplaceId, const QDate& today)
{
    // The dates are ISO text in the database; julianday compares them as points in time, so that a
    // date with a time of day on 1 January counts and 31 December of the year before does not.
    return {QStringLiteral("(SETS_ID=:LOCAL_SETS_ID"
                           " or julianday(IN_DAT_MAX)>=julianday(:YEAR_START)"
                           " or julianday(F_IN_DAT_MAX)>=julianday(:YEAR_START)"
                           " or julianday(M_IN_DAT_MAX)>=julianday(:YEAR_START))"),
            {{QStringLiteral("LOCAL_SETS_ID"), localWorkplaceId},
             {QStringLiteral("YEAR_START"), QDate(today.year(), 1, 1)}}};
}
