// The options component loaded as the IDE loads it, against a recording host.
#pragma once

#include "com/registry.h"
#include "com/tempregistry.h"
#include "com/util.h"
#include "fakedialogs.h"
#include "hostide/host.h"
#include "modal.h"
#include "plinth/propsheet.h"

#include <QDir>
#include <QFile>
#include <QTabBar>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <algorithm>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

// Each test gets a host whose settings file lives in a temporary folder, with program and log
// folders inside it. The install location in the registry points at the log folder, and the
// component library is loaded and registered. Tests then drive the options sheet through runPage
// and inspect the host's call log.
class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<hostide::Host>(dir.filePath("ide.ini"));
        ASSERT_EQ(host->registerObjects("hostide"), S_OK);
        QDir(dir.path()).mkpath("program");
        QDir(dir.path()).mkpath("log");
        host->setValue("ProgramFolder", programFolder());
        // logFile expects kride.log under the log folder, which is the install location written
        // here.
        com::registry::writeString(HKEY_LOCAL_MACHINE, "Software\\Karrowin\\Developer\\8.0", "Install Location",
                                   logFolder().toStdString());
        // RTLD_NOW resolves every symbol at load, so an unresolved one fails here and dlerror
        // explains why. RTLD_LOCAL keeps the library's symbols out of the global namespace.
        lib = dlopen(DORVANE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
        ASSERT_EQ(callExport("DllRegisterServer"), S_OK);
    }

    // The lib check is needed because a failed ASSERT in SetUp can leave lib null. The host's
    // objects are revoked before the library is closed and unused COM libraries are freed.
    void TearDown() override
    {
        host->revoke();
        if (lib)
            dlclose(lib);
        CoFreeUnusedLibraries();
    }

    // Every export is called through the DllRegisterServer signature: no arguments, returning an
    // HRESULT. A missing export gives E_FAIL.
    HRESULT callExport(const char *name)
    {
        auto fn = reinterpret_cast<PFN_DllRegisterServer>(dlsym(lib, name));
        return fn ? fn() : E_FAIL;
    }

    QString programFolder() const { return dir.filePath("program"); }
    QString logFolder() const { return dir.filePath("log"); }
    QString logFile() const { return dir.filePath("log/kride.log"); }
    // Returns empty when the log file does not exist yet.
    QByteArray logText() const
    {
        QFile f(logFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void writeNav(const QString &name, const QByteArray &text = "[General]\nNavDesc=A style\n")
    {
        QFile f(QDir(programFolder()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // Resolves the ProgID to its CLSID, then asks the in-process server for IDispatch. The first
    // failing HRESULT is returned unchanged.
    HRESULT create(IDispatch **out)
    {
        CLSID clsid;
        HRESULT hr = CLSIDFromProgID(CComBSTR("KRWI.ToolsOptions"), &clsid);
        if (FAILED(hr))
            return hr;
        return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void **>(out));
    }

    // Calls ShowWizard through dispatch and runs `during` on the open sheet.
    HRESULT showWizard(std::function<void(CKRPropertySheetEx *)> during)
    {
        CComPtr<IDispatch> options;
        HRESULT hr = create(&options);
        if (FAILED(hr))
            return hr;
        CComBSTR name("ShowWizard");
        LPOLESTR names[] = {name};
        DISPID id = 0;
        hr = options->GetIDsOfNames(GUID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(hr))
            return hr;
        // The call log is cleared just before Invoke, so recorded calls start with the wizard.
        host->clearCalls();
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        // runModal runs the Invoke and passes the modal top-level widget to the second lambda. An
        // ASSERT there leaves only the lambda, not the test.
        return runModal(
            [&] { return options->Invoke(id, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr,
                                         nullptr, nullptr); },
            [&](QWidget *w) {
                auto *sheet = qobject_cast<CKRPropertySheetEx *>(w);
                ASSERT_NE(sheet, nullptr);
                during(sheet);
            });
    }

    // Opens the page with the given caption and returns it.
    static CKRPropertyPageEx *open(CKRPropertySheetEx *sheet, const QString &caption)
    {
        // Captions must match exactly. Setting the tab bar index shows the page, and the calls
        // this causes count as its first display.
        for (int i = 0; i < sheet->GetPageCount(); ++i)
            if (sheet->GetPage(i)->Caption() == caption) {
                sheet->findChild<QTabBar *>()->setCurrentIndex(i);
                return sheet->GetPage(i);
            }
        // ADD_FAILURE does not stop the test. The null return makes runPage skip the action.
        ADD_FAILURE() << "no page " << caption.toStdString();
        return nullptr;
    }

    static void press(CKRPropertySheetEx *sheet, int id) { sheet->PressButton(id); }

    // The host calls whose name starts with prefix, in order.
    std::vector<std::string> callsStartingWith(const std::string &prefix) const
    {
        // rfind(prefix, 0) == 0 is a starts-with test.
        std::vector<std::string> out;
        for (const auto &c : host->calls())
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        return out;
    }
    std::vector<std::string> writes() const
    {
        std::vector<std::string> out;
        for (const auto &c : host->calls())
            if (c.find(".put_") != std::string::npos)
                out.push_back(c);
        return out;
    }

    std::vector<std::string> callsSince(size_t from) const
    {
        const auto &all = host->calls();
        // from is clamped to the log size, so an index past the end gives an empty list, not an
        // invalid iterator.
        return {all.begin() + std::ptrdiff_t(std::min(from, all.size())), all.end()};
    }

    // What one page did: its first display, the host calls of OK (those of
    // the General page, the start page, left out) and whether OK closed.
    struct PageRun {
        std::vector<std::string> shown, ok;
        bool closed = false;
    };
    // Calls made while opening the page go to shown. Calls made by pressing OK go to ok, minus the
    // four General page puts, which every OK sends. closed is true when the sheet is hidden after
    // OK.
    PageRun runPage(const QString &caption, std::function<void(CKRPropertyPageEx *)> act = {})
    {
        PageRun run;
        showWizard([&](CKRPropertySheetEx *sheet) {
            size_t from = host->calls().size();
            CKRPropertyPageEx *page = open(sheet, caption);
            run.shown = callsSince(from);
            if (act && page)
                act(page);
            // The mark is reset here, so calls caused by act belong to neither list.
            from = host->calls().size();
            press(sheet, IDOK);
            run.closed = !sheet->isVisible();
            for (const auto &c : callsSince(from))
                if (c.rfind("OptionSettings.put_HelpOnTop", 0) != 0 &&
                    c.rfind("OptionSettings.put_StopBuildOnError", 0) != 0 &&
                    c.rfind("OptionSettings.put_EnforceBestPractices", 0) != 0 &&
                    c.rfind("OptionSettings.put_AutoSetAllUsers", 0) != 0)
                    run.ok.push_back(c);
        });
        return run;
    }

    TempRegistry registry;
    QTemporaryDir dir;
    FakeDialogs dialogs;
    std::unique_ptr<hostide::Host> host;
    void *lib = nullptr;
};
