#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

class DataSet;

// The SQL of a register window in its parts, with the bound parameters of each part. The statement
// is always SqlSelect + SqlWhere + SqlFilter + SqlOrder, in this order with no separator added:
// each part carries its own leading blank.
//
// A register sets SqlSelect (select list, from and a where clause the other parts extend, typically
// ending in "where 1=1") and SqlOrder (" order by ...") once; its search handler sets the search
// condition with SetWhere(" and c.in_numb = :NUMB", {{"NUMB", 12}}); its own controls set the extra
// condition with SetFilter(" and IN_DAT>=:YB and IN_DAT<:YE", {...}). Values never enter the text:
// every value is a parameter of the part that uses it, matched by name without regard to case.
struct RegisterSql
{
    QString SqlSelect;
    QString SqlWhere;        // the search condition: terms each beginning with " and "
    QString SqlWhereDefault; // what clearing the search restores into SqlWhere
    QString SqlFilter;       // the register's own extra condition, or empty
    QString SqlOrder;

    QVariantMap SelectParams; // parameters of the fixed condition in SqlSelect
    QVariantMap WhereParams;
    QVariantMap WhereDefaultParams;
    QVariantMap FilterParams;

    // The records saved from cards that the register keeps in view beyond its search and filter,
    // matched on SavedColumn (see FollowSaved).
    QString SavedColumn;
    QVariantList SavedKeys;

    // The search condition with its parameters (the previous ones go). A new search ends following.
    void SetWhere(const QString& condition, const QVariantMap& params = {});
    // Clearing the search: SqlWhere and its parameters go back to the default ones.
    void ClearWhere();
    // Follows a saved record: from now on the statement shows the rows of the search and the filter
    // and, whatever these say, every followed record. Following ends with the next search.
    void FollowSaved(const QString& column, const QVariant& key);
    bool FollowsSaved() const { return !SavedKeys.isEmpty(); }
    void StopFollowing();
    void SetFilter(const QString& condition, const QVariantMap& params = {});
    // Every part emptied and every parameter dropped.
    void Clear();

    // The statement the register runs.
    QString Statement() const;
    // The parameters of all parts, names upper-cased; a later part's value wins on a shared name.
    QVariantMap Params() const;
    // Gives the data set every parameter of the parts.
    void BindParams(DataSet& dataSet) const;
};

// A condition " and <column> in (:<prefix>1, :<prefix>2, ...)" over a list of values (keys the user
// chose, for instance), adding one parameter per value to params. An empty list matches no row.
QString InListCondition(const QString& column, const QVariantList& values, const QString& prefix,
                        QVariantMap& params);
