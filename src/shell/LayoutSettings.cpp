/*
 * Names the settings groups that hold window layouts and registers' column lists, and deletes them
 * from the settings store. The two lists share the questionnaire register titles.
 * DeleteWindowLayouts removes whole groups, while DeleteColumnLayouts removes only three values
 * from groups that exist, and each ends with one RegSync.
 */
#include "shell/LayoutSettings.h"

#include "framework/sSettings.h"

namespace {

// The questionnaire registers keep their window, columns and row height under their titles, one
// group per kind: every kind's register opens as designed again.
QStringList QuestionnaireRegisterGroups()
{
    return {
        QStringLiteral("Реестр анкет пациентов поликлиники"),
        QStringLiteral("Реестр анкет пациентов стационара"),
        QStringLiteral("Реестр анкет пациентов поликлиники (старые)"),
        QStringLiteral("Реестр анкет пациентов стационара (старые)"),
        QStringLiteral("Реестр анкет доступности и качества медпомощи"),
        QStringLiteral("Реестр анкет доступности и качества СМП"),
        QStringLiteral("Реестр анкет проведения опроса 1-го уровня в поликлинике"),
        QStringLiteral("Реестр анкет проведения опроса 1-го уровня в дневном стационаре"),
        QStringLiteral("Реестр анкет проведения опроса 1-го уровня в стационаре"),
        QStringLiteral("Реестр анкет проведения опроса 2-го уровня в поликлинике"),
        QStringLiteral("Реестр анкет проведения опроса 2-го уровня в дневном стационаре"),
        QStringLiteral("Реестр анкет проведения опроса 2-го уровня в стационаре"),
    };
}

} // namespace

const QStringList& WindowLayoutGroups()
{
    // Built on the first call as a function-local static, so the returned reference stays valid
    // for the rest of the program.
    static const QStringList groups =
        QStringList{
            QStringLiteral("TFormDirAdo"),    QStringLiteral("TFormDirCds"),
            QStringLiteral("TFormDirCompl"),  QStringLiteral("TFormDirFiles"),
            QStringLiteral("TFormDirForm"),   QStringLiteral("TFormDirFormA"),
            QStringLiteral("TFormDirMee"),    QStringLiteral("TFormDirQuest"),
            QStringLiteral("TFormDirSets"),   QStringLiteral("TFormEditCompl"),
            QStringLiteral("TFormEditDbDe"),  QStringLiteral("TFormEditDbDeTerrLpu"),
            QStringLiteral("TFormEditForm"),  QStringLiteral("TFormEditMee"),
            QStringLiteral("TFormEditQuest"), QStringLiteral("TFormMain"),
            QStringLiteral("TFormMemo"),      QStringLiteral("TFormNews"),
            QStringLiteral("TFormSets"),      QStringLiteral("VisualSettings"),
        } +
        QuestionnaireRegisterGroups();
    return groups;
}

const QStringList& ColumnLayoutGroups()
{
    // A subset of the window groups: the editor windows, the main window and VisualSettings are
    // left out, so a column reset does not touch them.
    static const QStringList groups =
        QStringList{
            QStringLiteral("TFormDirAdo"),   QStringLiteral("TFormDirCds"),   QStringLiteral("TFormDirCompl"),
            QStringLiteral("TFormDirFiles"), QStringLiteral("TFormDirForm"),  QStringLiteral("TFormDirFormA"),
            QStringLiteral("TFormDirMee"),   QStringLiteral("TFormDirQuest"), QStringLiteral("TFormDirSets"),
        } +
        QuestionnaireRegisterGroups();
    return groups;
}

void DeleteWindowLayouts()
{
    for (const QString& group : WindowLayoutGroups())
        RegDeleteKey(group);
    // Written out once, after every group has been deleted, rather than once per group.
    RegSync();
}

void DeleteColumnLayouts()
{
    for (const QString& group : ColumnLayoutGroups()) {
        // Groups that do not exist are skipped before any value is deleted.
        if (!RegKeyExists(group))
            continue;
        for (const QString& value :
             {QStringLiteral("AllField"), QStringLiteral("AllCaption"), QStringLiteral("AllWidth")})
            RegDeleteValue(group, value);
    }
    RegSync();
}
