// The list windows' search panel: a date range starts ticked on today and
// reads both days; a long panel breaks into lines with 查找 at the end of the
// last, a window's own control right after a filter.
#include "date_range.h"
#include "list_window.h"
#include "report_panel.h"
#include "testapp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace
{
using F = ReportFilterDef;

// Top edge of a control within the panel; equal for controls of one line.
int rowOf(const QWidget &panel, const QWidget *w)
{
    return w->mapTo(&panel, QPoint(0, 0)).y();
}
int xOf(const QWidget &panel, const QWidget *w)
{
    return w->mapTo(&panel, QPoint(0, 0)).x();
}
} // namespace

TEST(ListSearchDates, StartsTickedOnTodayAndReadsBothDates)
{
    TestApp app(Engine::SQLite);
    ListWindow w(app.ctx, QStringLiteral("TFList"), QStringLiteral("列表"));
    ReportPanel *panel = addListSearch(w, {{.key = QStringLiteral("name"), .caption = QStringLiteral("名称：")},
                                           {.key = QStringLiteral("dates"), .caption = QStringLiteral("日期："), .kind = F::Dates}});
    DateRangeEntry *dates = panel->filter(u"dates")->dates;
    ASSERT_NE(dates, nullptr);
    EXPECT_EQ(panel->filter(u"name")->dates, nullptr);
    EXPECT_TRUE(panel->values()[u"dates"].ticked);
    EXPECT_EQ(dates->from(), app.clock.now().date());
    EXPECT_EQ(dates->to(), app.clock.now().date());
    dates->setDates(QDate(2026, 1, 2), QDate(2026, 3, 4));
    EXPECT_EQ(dates->toEdit->date(), QDate(2026, 3, 4));
    EXPECT_EQ(panel->values()[u"dates"].from, QDate(2026, 1, 2));
    EXPECT_EQ(panel->values()[u"dates"].to, QDate(2026, 3, 4));
    panel->filter(u"dates")->check->setChecked(false);
    EXPECT_FALSE(dates->ticked());
    EXPECT_FALSE(panel->values()[u"dates"].ticked);
    EXPECT_TRUE(panel->values()[u"dates"].text.isEmpty());
}

TEST(ListSearchLines, ALongPanelBreaksIntoLinesAndKeepsFindLast)
{
    TestApp app(Engine::SQLite);
    ListWindow w(app.ctx, QStringLiteral("TFList"), QStringLiteral("列表"));
    ReportPanel *panel = addListSearch(
        w,
        {{.key = QStringLiteral("order"), .caption = QStringLiteral("单号：")},
         {.key = QStringLiteral("state"), .caption = QStringLiteral("状态："), .kind = F::Choice,
          .options = {QStringLiteral("未结"), QStringLiteral("已结")}},
         {.key = QStringLiteral("model"), .caption = QStringLiteral("型号："), .kind = F::Choice, .typed = true},
         {.key = QStringLiteral("buyer"), .caption = QStringLiteral("顾客：")}},
        {QStringLiteral("model")});
    QLineEdit *order = panel->filter(u"order")->edit, *buyer = panel->filter(u"buyer")->edit;
    QComboBox *state = panel->filter(u"state")->combo, *model = panel->filter(u"model")->combo;
    auto *pick = new QPushButton(QStringLiteral("选择"), panel);
    panel->insertAfter(model, pick);
    w.resize(900, 300);
    w.show();
    QPushButton *find = panel->runButton;
    EXPECT_EQ(find->objectName(), QStringLiteral("FindButton"));
    EXPECT_EQ(find->text(), QStringLiteral("查找"));

    EXPECT_EQ(rowOf(*panel, order), rowOf(*panel, state));
    EXPECT_LT(rowOf(*panel, order), rowOf(*panel, model));
    EXPECT_EQ(rowOf(*panel, model), rowOf(*panel, buyer));
    EXPECT_EQ(rowOf(*panel, find), rowOf(*panel, buyer));
    // Left to right on the second line: model, 选择, buyer, 查找.
    EXPECT_LT(xOf(*panel, model), xOf(*panel, pick));
    EXPECT_LT(xOf(*panel, pick), xOf(*panel, panel->filter(u"buyer")->check));
    EXPECT_LT(xOf(*panel, buyer), xOf(*panel, find));
    // Filters keep their names and numbers whatever line they stand in.
    EXPECT_EQ(buyer->objectName(), QStringLiteral("Edit4"));
    EXPECT_EQ(panel->filter(u"buyer")->check->objectName(), QStringLiteral("CheckBox4"));
    EXPECT_TRUE(model->isEditable());
    EXPECT_FALSE(state->isEditable());
    panel->filter(u"buyer")->check->setChecked(true);
    buyer->setText(QStringLiteral("王"));
    EXPECT_TRUE(panel->values()[u"buyer"].ticked);
    EXPECT_EQ(panel->values()[u"buyer"].text, QStringLiteral("王"));
}
