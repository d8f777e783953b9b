#pragma once
// What the parts of the list-window framework share (not for windows).
#include <QString>

class QPushButton;
class QWidget;

namespace listparts
{
// A button that Enter in a box does not press.
QPushButton *plainButton(QWidget *parent, const QString &name, const QString &text);
QString failedDelete(); // "网络故障或者该信息正被其它表单使用，不能删除。"
} // namespace listparts
