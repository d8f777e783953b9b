// The program finds its report templates and help from its own folder, in the
// build tree and in an installed tree alike.
#include "startup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace {
struct Layout {
    const char *name;
    QStringList folders; // made under the temporary root
    QString programDir;  // relative to the root
    QString expected;    // relative to the root
};

TEST(ProgramFilesTest, FoundBesideOrInShare)
{
    const Layout cases[] = {
        {"build tree", {"build/report", "build/help"}, "build", "build"},
        {"build tree, help only", {"build/help"}, "build", "build"},
        {"installed", {"usr/bin", "usr/share/velmora/report", "usr/share/velmora/help"}, "usr/bin", "usr/share/velmora"},
        {"beside wins over share", {"usr/bin/report", "usr/share/velmora/report"}, "usr/bin", "usr/bin"},
        {"nothing anywhere", {"opt/bin"}, "opt/bin", "opt/bin"},
    };
    for (const Layout &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        for (const QString &f : c.folders)
            ASSERT_TRUE(QDir(root.path()).mkpath(f));
        const QString found = FindProgramFiles(root.filePath(c.programDir));
        EXPECT_EQ(QDir::cleanPath(found).toStdString(), QDir::cleanPath(root.filePath(c.expected)).toStdString());
    }
}
} // namespace
