#pragma once
// The two formula editors: commission items ("提成项目计算公式") with a button
// per sales figure, wage items ("工资计算公式") with the list of shown items.
// One dialog; the editors differ by what they offer to insert.
#include <QDialog>
#include <QList>
#include <QString>

class DialogService;
class QPlainTextEdit;
class QTableWidget;

namespace wages {

// A wage item as the editor needs it, in its stored order.
struct WageItemRef {
    QString id;
    QString name;
    bool shown = true; // States: listed in the editor
};

class FormulaEditor : public QDialog
{
    Q_OBJECT
public:
    // The formula column holds this much.
    static constexpr int MaxLength = 255;

    QString formula() const;
    void setFormula(const QString &text);

    QPlainTextEdit *Memo1 = nullptr;
    QTableWidget *ItemList = nullptr; // wage editor only

protected:
    FormulaEditor(const QString &caption, const QStringList &variables, const QList<WageItemRef> &items,
                  QWidget *parent);

private:
    void append(const QString &text);
    void refuseOverLength();

    QString m_accepted; // the memo as it last stood within the column
};

class TFPay_bonus_expressions : public FormulaEditor
{
    Q_OBJECT
public:
    explicit TFPay_bonus_expressions(QWidget *parent = nullptr);
};

class TFPay_expressions : public FormulaEditor
{
    Q_OBJECT
public:
    TFPay_expressions(const QList<WageItemRef> &items, QWidget *parent = nullptr);
};

// What editing a formula cell decided.
struct FormulaEditResult {
    enum class Outcome { Unchanged, Stored, Cleared };
    Outcome outcome = Outcome::Unchanged;
    QString text; // what to store, untrimmed, when Stored
};

// 确定 with text: checked with every variable as 1 and stored as typed, or
// "无效的计算公式。" and the old formula kept; blank on 确定 or 取消 clears;
// 取消 with text changes nothing.
FormulaEditResult EditBonusFormula(DialogService &dialogs, QWidget *parent, const QString &current);
FormulaEditResult EditWageFormula(DialogService &dialogs, QWidget *parent, const QString &current,
                                  const QList<WageItemRef> &items);

} // namespace wages
