// The open-package wizard loaded as the IDE loads it, against a recording
// host, with packages made by the installer tools at test time.
#pragma once

#include "com/registry.h"
#include "com/support.h"
#include "com/tempregistry.h"
#include "com/util.h"
#include "fakedialogs.h"
#include "hostide/host.h"
#include "plinth/propsheet.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <dlfcn.h>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

// Loads the wizard library with dlopen, registers it through its own DllRegisterServer export, and
// drives it over IDispatch against a recording host whose calls the tests inspect afterwards.
// SetUp builds a temporary tree (log, projects, templates), copies the two templates in and points
// the host settings and a registry value at it, and only then loads the library; TearDown revokes
// the host before unloading. showWizard passes the package and two by-reference output strings
// through Invoke, and runWizard's zero-delay timer reaches the open sheet while the call runs so
// `during` can drive it. The k* values are control ids for setText and text.
constexpr int kDirectMode = 214;
constexpr int kProjectName = 207;
constexpr int kDataFolder = 209;
constexpr int kBrowseData = 210;

class WizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host keeps its settings in ide.ini inside this test's temporary directory, so no
        // test sees another's values.
        host = std::make_unique<hostide::Host>(dir.filePath("ide.ini"));
        ASSERT_EQ(host->registerObjects("hostide"), S_OK);
        for (const char *sub : {"log", "projects", "templates"})
            QDir(dir.path()).mkpath(sub);
        // An ASSERT inside SetUp returns from SetUp, so a missing template stops the test before
        // the library is loaded.
        for (const char *tpl : {"KrProjConvTpl.ism", "KrProjConvMMTpl.ism"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(TEMPLATE_DIR "/") + tpl, templateFolder() + "/" + tpl));
        host->setValue("ProjectLocation", projectFolder());
        host->setValue("TemplateFolder", templateFolder());
        // Install Location points at the log subfolder, the folder logText reads kride.log from.
        com::registry::writeString(HKEY_LOCAL_MACHINE, "Software\\Karrowin\\Developer\\8.0", "Install Location",
                                   dir.filePath("log").toStdString());
        // RTLD_LOCAL keeps the library's symbols out of the global namespace, so its exports are
        // reached only through dlsym in callExport.
        lib = dlopen(QUISTRAL_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
        // Registration must succeed before create can resolve the class by its ProgID.
        ASSERT_EQ(callExport("DllRegisterServer"), S_OK);
    }

    void TearDown() override
    {
        // The host is revoked while the library is still loaded; lib is null when SetUp stopped at
        // dlopen, and CoFreeUnusedLibraries runs last.
        host->revoke();
        if (lib)
            dlclose(lib);
        CoFreeUnusedLibraries();
    }

    // Looks up an export with the no-argument, HRESULT-returning DllRegisterServer signature; a
    // name the library lacks gives E_FAIL instead of a null call.
    HRESULT callExport(const char *name)
    {
        auto fn = reinterpret_cast<PFN_DllRegisterServer>(dlsym(lib, name));
        return fn ? fn() : E_FAIL;
    }

    QString projectFolder() const { return dir.filePath("projects"); }
    QString templateFolder() const { return dir.filePath("templates"); }
    // With the default name this gives <tmp>/projects/Project1.ism.
    QString project(const QString &name = "Project1") const { return projectFolder() + "/" + name + ".ism"; }
    // Empty when the log file was never written or cannot be opened.
    QByteArray logText() const { return readAll(dir.filePath("log/kride.log")); }
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // ASSERT_TRUE here only returns from this helper; the calling test carries on.
    static void write(const QString &path, const QByteArray &text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // A failed ProgID lookup returns its HRESULT without creating anything; otherwise an
    // in-process instance is asked for IDispatch.
    HRESULT create(IDispatch **out)
    {
        CLSID clsid;
        HRESULT hr = CLSIDFromProgID(CComBSTR("KRWI.MSIWizard"), &clsid);
        if (FAILED(hr))
            return hr;
        return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void **>(out));
    }

    // hr stays E_FAIL and lResult -1 when creation fails; lResult is filled only when the result
    // variant holds VT_I4.
    struct Outcome {
        HRESULT hr = E_FAIL;
        int lResult = -1;
        CComBSTR base;       // [out] strings, null as passed unless written
        CComBSTR transforms;
    };

    // Calls ShowWizard through dispatch and runs `during` on the open
    // wizard; a wizard still open afterwards is ended.
    Outcome showWizard(const QString &package, std::function<void(CKRPropertySheetEx *)> during)
    {
        Outcome out;
        CComPtr<IDispatch> wizard;
        out.hr = create(&wizard);
        if (FAILED(out.hr))
            return out;
        // Calls made while creating the wizard are dropped, so callsFrom and callsNamed see only
        // those from this Invoke.
        host->clearCalls();
        CComBSTR msi(package.toStdString());
        // DISPPARAMS lists arguments last-first: args[2] is the first parameter, the package path,
        // then base and transforms as by-reference BSTRs written into out.
        VARIANT args[3];
        for (auto &a : args)
            VariantInit(&a);
        args[0].vt = VT_BSTR | VT_BYREF;
        args[0].pbstrVal = &out.transforms.m_str;
        args[1].vt = VT_BSTR | VT_BYREF;
        args[1].pbstrVal = &out.base.m_str;
        args[2].vt = VT_BSTR;
        args[2].bstrVal = msi;
        DISPPARAMS params{args, nullptr, 3, 0};
        CComVariant result;
        out.hr = runWizard(
            [&] {
                // Dispatch id 1 is invoked as a method; msi and out outlive the call, so the BSTR
                // pointers stay valid throughout.
                return wizard->Invoke(1, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr,
                                      nullptr);
            },
            during);
        if (result.vt == VT_I4)
            out.lResult = result.lVal;
        return out;
    }

    // Makes the call and runs `during` on the wizard it opens; a wizard
    // still open afterwards is ended. The timer belongs to this call only:
    // when no wizard shows, it must not fire into a later test.
    static HRESULT runWizard(const std::function<HRESULT()> &call,
                             const std::function<void(CKRPropertySheetEx *)> &during)
    {
        // call() blocks, so a zero-delay single-shot timer fires only if the call runs an event
        // loop; the timer is local, so it dies with this frame and cannot fire later.
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            CKRPropertySheetEx *sheet = nullptr;
            // If several visible sheets exist the last one found is used; none found fails the
            // assertion, which returns from the lambda without calling during.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *s = qobject_cast<CKRPropertySheetEx *>(w); s && s->isVisible())
                    sheet = s;
            ASSERT_NE(sheet, nullptr);
            during(sheet);
            // A sheet that during left open is cancelled so the blocked call can return.
            if (sheet->isVisible())
                sheet->done(IDCANCEL);
        });
        timer.start(0);
        return call();
    }

    // From the Welcome page on to File Locations.
    static CKRPropertyPageEx *toLocations(CKRPropertySheetEx *sheet)
    {
        // Next must move from page 0 to page 1; EXPECT does not stop, so the active page is
        // returned even when the index check fails.
        sheet->PressButton(ID_WIZNEXT);
        EXPECT_EQ(sheet->GetActiveIndex(), 1);
        return sheet->GetActivePage();
    }
    static void setText(CKRPropertyPageEx *page, int id, const QString &text)
    {
        page->GetEditControl(unsigned(id))->setText(text);
    }
    static QString text(CKRPropertyPageEx *page, int id) { return page->GetEditControl(unsigned(id))->text(); }
    // The control a label's Alt key leads to, or null ("label missing" fails).
    static QWidget *buddyOf(QWidget *page, const QString &caption)
    {
        // The first label whose text equals caption exactly decides; a found label with no buddy
        // returns null without a failure.
        for (QLabel *l : page->findChildren<QLabel *>())
            if (l->text() == caption)
                return l->buddy();
        ADD_FAILURE() << "no label " << caption.toStdString();
        return nullptr;
    }

    // The host calls from the first one starting with `from`.
    std::vector<std::string> callsFrom(const std::string &from) const
    {
        // rfind(x, 0) == 0 is a prefix test. For calls {"Open a", "Set b", "Open c"} and from
        // "Set", the result is {"Set b", "Open c"}; no match gives an empty list.
        const auto &all = host->calls();
        auto it = std::find_if(all.begin(), all.end(), [&](const std::string &c) { return c.rfind(from, 0) == 0; });
        return {it, all.end()};
    }
    // The host calls starting with `prefix`.
    std::vector<std::string> callsNamed(const std::string &prefix) const
    {
        std::vector<std::string> out;
        for (const auto &c : host->calls())
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        return out;
    }
    bool called(const std::string &prefix) const { return !callsFrom(prefix).empty(); }

    // Package files made by the installer tools.
    static QString tool(const char *name)
    {
        // A missing tool is recorded as a failure, yet the empty path is returned, so run fails to
        // start it and records its own failure too.
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        EXPECT_FALSE(path.isEmpty()) << name << " is missing: run scripts/install-deps.sh";
        return path;
    }
    static bool run(const QString &program, const QStringList &args, const QString &workDir)
    {
        QProcess p;
        p.setWorkingDirectory(workDir);
        p.start(program, args);
        // Success needs the process to finish within 60 s with a normal exit and exit code 0;
        // stderr goes into the failure message.
        const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        EXPECT_TRUE(ok) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
        return ok;
    }
    // A package built by wixl from a one-file product.
    QString buildPackage(const QString &name = "sample.msi");
    // A merge module: a msibuild database with a ModuleSignature table.
    QString buildMergeModule(const QString &name = "module.msm");

    TempRegistry registry;
    QTemporaryDir dir;
    FakeDialogs dialogs;
    std::unique_ptr<hostide::Host> host;
    void *lib = nullptr;
};

inline QString WizardTest::buildPackage(const QString &name)
{
    // wixl runs in the work folder so Source="readme.txt" finds the file written beside
    // sample.wxs; a failed build is recorded, and the path is returned regardless.
    const QString work = dir.filePath("wixl");
    QDir().mkpath(work);
    write(work + "/readme.txt", "hello\n");
    write(work + "/sample.wxs", R"(<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Sample" Language="1033" Version="1.0.0" Manufacturer="Tester"
           UpgradeCode="12345678-1234-1234-1234-123456789012">
    <Package InstallerVersion="200" Compressed="yes" Comments="sample"/>
    <Media Id="1" Cabinet="sample.cab" EmbedCab="yes"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramFilesFolder">
        <Directory Id="INSTALLDIR" Name="Sample">
          <Component Id="MainFile" Guid="11111111-2222-3333-4444-555555555555">
            <File Id="readme" Name="readme.txt" Source="readme.txt" KeyPath="yes"/>
          </Component>
        </Directory>
      </Directory>
    </Directory>
    <Feature Id="Complete" Level="1">
      <ComponentRef Id="MainFile"/>
    </Feature>
  </Product>
</Wix>
)");
    const QString out = dir.filePath(name);
    run(tool("wixl"), {"-o", out, "sample.wxs"}, work);
    return out;
}

inline QString WizardTest::buildMergeModule(const QString &name)
{
    // msibuild runs the -q queries in order, so the table exists before the INSERT adds the single
    // ModuleSignature row.
    const QString out = dir.filePath(name);
    run(tool("msibuild"),
        {out, "-q",
         "CREATE TABLE `ModuleSignature` (`ModuleID` CHAR(72) NOT NULL, `Language` INT NOT NULL, "
         "`Version` CHAR(32) NOT NULL PRIMARY KEY `ModuleID`, `Language`)",
         "-q", "INSERT INTO `ModuleSignature` (`ModuleID`, `Language`, `Version`) VALUES ('Mod.1', 1033, '1.0')"},
        dir.path());
    return out;
}
