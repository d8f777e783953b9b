// The list window's search bar: entries in rows, 查找 at the end of the last row,
// a window's own control put right after an entry.
#include "list_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace
{
// Top edge of a control within the bar; equal for controls of one row.
int rowOf(const SearchBar &bar, const QWidget *w)
{
    return w->mapTo(&bar, QPoint(0, 0)).y();
}
int xOf(const SearchBar &bar, const QWidget *w)
{
    return w->mapTo(&bar, QPoint(0, 0)).x();
}
} // namespace

TEST(SearchBar, ALongBarBreaksIntoRowsAndKeepsFindLast)
{
    SearchBar bar;
    const int order = bar.addText(QStringLiteral("单号："));
    const int state =
        bar.addChoice(QStringLiteral("状态："), {QStringLiteral("未结"), QStringLiteral("已结")});
    bar.newRow();
    const int model = bar.addChoice(QStringLiteral("型号："), {}, true);
    const int buyer = bar.addText(QStringLiteral("顾客："));
    auto *pick = new QPushButton(QStringLiteral("选择"), &bar);
    bar.insertAfter(bar.combo(model), pick);
    bar.resize(900, 80);
    bar.show();

    EXPECT_EQ(rowOf(bar, bar.edit(order)), rowOf(bar, bar.combo(state)));
    EXPECT_LT(rowOf(bar, bar.edit(order)), rowOf(bar, bar.combo(model)));
    EXPECT_EQ(rowOf(bar, bar.combo(model)), rowOf(bar, bar.edit(buyer)));
    EXPECT_EQ(rowOf(bar, bar.findButton()), rowOf(bar, bar.edit(buyer)));
    // Left to right on the second row: model, 选择, buyer, 查找.
    EXPECT_LT(xOf(bar, bar.combo(model)), xOf(bar, pick));
    EXPECT_LT(xOf(bar, pick), xOf(bar, bar.check(buyer)));
    EXPECT_LT(xOf(bar, bar.edit(buyer)), xOf(bar, bar.findButton()));
    // Entries keep their numbers whatever row they stand in.
    bar.check(buyer)->setChecked(true);
    bar.edit(buyer)->setText(QStringLiteral("王"));
    EXPECT_TRUE(bar.ticked(buyer));
    EXPECT_EQ(bar.text(buyer), QStringLiteral("王"));
}
