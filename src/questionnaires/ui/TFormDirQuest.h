#pragma once

#include "framework/ui/TFormDirAdo.h"

#include <QVariantMap>

// "Список вопросов анкет": the questions of every kind, read-only, in selection mode. Withdrawn
// questions are drawn in red. The main window shows it for looking questions up; the questionnaire
// reports let the user pick a question in it.
class TFormDirQuest : public TFormDirAdo
{
    Q_OBJECT

public:
    explicit TFormDirQuest(QWidget* parent = nullptr);

    static inline const QString HintText = QStringLiteral("Красным шрифтом выделены удаленные вопросы");

protected:
    void FormCreate() override;
    void ActionOkExecute() override;
    void DBGrid1GetCellParams(CellParams& params) override;
};

// The list, not yet shown: limited by the condition (terms beginning with " and ", values bound from
// `params`) and positioned on the row whose `keyField` holds `keyValue` when both are given.
TFormDirQuest* OpenQuestionList(QWidget* owner, const QString& keyField = {}, const QVariant& keyValue = {},
                                const QString& condition = {}, const QVariantMap& params = {});
