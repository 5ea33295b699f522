#pragma once

#include "framework/ui/TFormDirYear.h"
#include "mee/MeeSearch.h"

class TFormEditMee;

// "Реестр актов МЭЭ страховых случаев": the MEE acts of one year (or of every year) with the 12
// search kinds and the commands to add, open and delete acts. It opens empty; the first search fills
// it. It owns the act editor: at most one is open, and the register does not close while it is.
class TFormDirMee : public TFormDirYear
{
    Q_OBJECT

public:
    explicit TFormDirMee(QWidget* parent = nullptr);
    ~TFormDirMee() override;

    // The open act editor, if any.
    TFormEditMee* Editor() const;

    // Its roles in the main window: "Акт МЭЭ страхового случая" prints its current act; it takes no
    // input while a card is active.
    QStringList RecordCommands() const override { return {QStringLiteral("ActionRepCardMee")}; }
    bool HeldWhileACardIsActive() const override { return true; }

protected:
    void FormCreate() override;
    void ActionFindExecute() override;
    void ActionInsertExecute() override;
    void ActionEditExecute() override;
    void Delete() override;
    void SetYearFilter(int year) override;
    void PrepareFindBoxes() override;

private:
    void openEditor(bool insert);
};
