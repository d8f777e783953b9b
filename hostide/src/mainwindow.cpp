/*
 * Runs the host's main window. The constructor connects the host's output, status and progress
 * callbacks to widgets, and the destructor disconnects them. Menu actions create components by
 * ProgID through IDispatch, look up a method by name, call it, and report any failure to the
 * output pane. After each call, CoFreeUnusedLibraries lets COM unload libraries that are no longer
 * used. The window holds a reference to the host, so the host must outlive it.
 */
#include "mainwindow.h"

#include "hostide/host.h"
#include "plinth/dialogs.h"

#include "com/support.h"
#include "com/util.h"

#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>

#include <algorithm>
#include <vector>

MainWindow::MainWindow(hostide::Host &host, QWidget *parent) : QMainWindow(parent), m_host(host)
{
    setWindowTitle(QStringLiteral("Karrowin Developer"));
    resize(900, 600);

    QMenu *file = menuBar()->addMenu(tr("&File"));
    // Object names let the actions and widgets be found with findChild.
    QAction *openPackage = file->addAction(tr("Open MSI/MSM..."), this, &MainWindow::chooseAndOpenPackage);
    openPackage->setObjectName(QStringLiteral("actionOpenPackage"));
    QAction *openTransform = file->addAction(tr("Open Transform..."), this, &MainWindow::chooseAndOpenTransform);
    openTransform->setObjectName(QStringLiteral("actionOpenTransform"));
    file->addAction(tr("E&xit"), this, &QWidget::close);
    QMenu *tools = menuBar()->addMenu(tr("&Tools"));
    QAction *options = tools->addAction(tr("&Options..."), this, &MainWindow::showOptions);
    options->setObjectName(QStringLiteral("actionOptions"));

    m_output = new QPlainTextEdit(this);
    m_output->setObjectName(QStringLiteral("output"));
    m_output->setReadOnly(true);
    auto *dock = new QDockWidget(tr("Output"), this);
    dock->setObjectName(QStringLiteral("outputDock"));
    dock->setWidget(m_output);
    addDockWidget(Qt::BottomDockWidgetArea, dock);
    setCentralWidget(new QWidget(this));

    m_main = new QLabel(tr("Ready"), this);
    m_main->setObjectName(QStringLiteral("Main"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setMaximumWidth(200);
    m_progress->hide();
    statusBar()->addWidget(m_main, 1);
    statusBar()->addPermanentWidget(m_progress);

    // The lambdas capture this, so they are valid only until the destructor clears them.
    m_host.onOutput = [this](const QString &text) { output(text); };
    // Status text for any pane other than "Main" is ignored.
    m_host.onStatusText = [this](const QString &pane, const QString &text) {
        // A conversion keeps the user-interface thread busy: paint now.
        if (pane == QLatin1String("Main")) {
            m_main->setText(text);
            m_main->repaint();
        }
    };
    // A count of 0 hides the bar. Any other count resets the bar to 0 of count.
    m_host.onProgressMax = [this](int count) {
        m_progress->setRange(0, count);
        m_progress->setValue(0);
        m_progress->setVisible(count > 0);
        m_progress->repaint();
    };
    m_host.onProgressPos = [this](int pos) {
        m_progress->setValue(pos);
        m_progress->repaint();
    };
}

MainWindow::~MainWindow()
{
    // Cleared so that the host never calls into widgets that have been destroyed.
    m_host.onOutput = nullptr;
    m_host.onStatusText = nullptr;
    m_host.onProgressMax = nullptr;
    m_host.onProgressPos = nullptr;
}

void MainWindow::output(const QString &text)
{
    m_output->appendPlainText(text);
}

void MainWindow::showOptions()
{
    // Shows the failure in the output pane and in a message box. An empty system message becomes
    // "Unknown error".
    auto fail = [this](const char *step, HRESULT hr) {
        std::string why = com::systemMessage(hr);
        const QString text = QStringLiteral("%1 failed: %2 (0x%3)")
                                 .arg(QLatin1String(step), QString::fromStdString(why.empty() ? "Unknown error" : why))
                                 .arg(quint32(hr), 8, 16, QLatin1Char('0'));
        output(text);
        plinth::dialogs().messageBox(this, text, windowTitle(), plinth::MB_ICONERROR);
    };
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(CComBSTR("KRWI.ToolsOptions"), &clsid);
    if (FAILED(hr))
        return fail("Finding KRWI.ToolsOptions", hr);
    {
        CComPtr<IDispatch> options;
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                              reinterpret_cast<void **>(&options));
        if (FAILED(hr))
            return fail("Creating KRWI.ToolsOptions", hr);
        CComBSTR name("ShowWizard");
        LPOLESTR names[] = {name};
        DISPID id = DISPID_UNKNOWN;
        hr = options->GetIDsOfNames(GUID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(hr))
            return fail("Looking up ShowWizard", hr);
        // No arguments and no named arguments, and the method's return value is ignored.
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        hr = options->Invoke(id, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
        if (FAILED(hr))
            return fail("ShowWizard", hr);
    }
    CoFreeUnusedLibraries();
}

void MainWindow::chooseAndOpenPackage()
{
    const QStringList files = plinth::dialogs().openFiles(
        this, tr("Open MSI/MSM"), QStringLiteral("Windows Installer Files (*.msi *.msm)"), QString(), false);
    if (!files.isEmpty())
        openPackage(files.first());
}

namespace {

// Calls a method of KRWI.MSIWizard through IDispatch; the arguments in
// their declared order. Reports a failure to the output and gives -1.
int callWizard(MainWindow *window, const char *method, std::vector<VARIANT> args)
{
    // Returns -1, the same value callWizard gives for a result that is not VT_I4.
    auto fail = [window](const QString &step, HRESULT hr) {
        const std::string why = com::systemMessage(hr);
        window->output(QStringLiteral("%1 failed: %2 (0x%3)")
                           .arg(step, QString::fromStdString(why.empty() ? "Unknown error" : why))
                           .arg(quint32(hr), 8, 16, QLatin1Char('0')));
        return -1;
    };
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(CComBSTR("KRWI.MSIWizard"), &clsid);
    if (FAILED(hr))
        return fail(QStringLiteral("Finding KRWI.MSIWizard"), hr);
    // Released when callWizard returns, before the caller's CoFreeUnusedLibraries.
    CComPtr<IDispatch> wizard;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void **>(&wizard));
    if (FAILED(hr))
        return fail(QStringLiteral("Creating KRWI.MSIWizard"), hr);
    CComBSTR name(method);
    LPOLESTR names[] = {name};
    DISPID id = DISPID_UNKNOWN;
    hr = wizard->GetIDsOfNames(GUID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr))
        return fail(QStringLiteral("Looking up %1").arg(QLatin1String(method)), hr);
    // args is a copy, so only this call sees the reversed order. For ShowWizard, rgvarg[0] becomes
    // transforms and rgvarg[2] becomes the package.
    std::reverse(args.begin(), args.end()); // dispatch takes them last first
    // The VARIANTs are never cleared here because they only borrow strings owned by the caller's
    // CComBSTRs.
    DISPPARAMS params{args.data(), nullptr, UINT(args.size()), 0};
    CComVariant result;
    hr = wizard->Invoke(id, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    if (FAILED(hr))
        return fail(QLatin1String(method), hr);
    return result.vt == VT_I4 ? result.lVal : -1;
}

// Points at the CComBSTR's own m_str, so a callee that frees and replaces the string leaves the
// new string owned by that CComBSTR. The CComBSTR must outlive the call.
VARIANT byRef(CComBSTR &text)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR | VT_BYREF;
    v.pbstrVal = &text.m_str;
    return v;
}

} // namespace

int MainWindow::openPackage(const QString &path)
{
    // The package goes in by value: in borrows package's BSTR, so in must not be cleared. baseMsi
    // and transforms start out null.
    CComBSTR package(path.toStdString()), baseMsi, transforms;
    VARIANT in;
    VariantInit(&in);
    in.vt = VT_BSTR;
    in.bstrVal = package;
    const int lResult = callWizard(this, "ShowWizard", {in, byRef(baseMsi), byRef(transforms)});
    // A negative result has already been reported. A result of 1 adds the Direct Mode note, for
    // example "lResult 1 (a.msi opens in Direct Mode)".
    if (lResult >= 0)
        output(QStringLiteral("Open MSI/MSM: lResult %1%2")
                   .arg(lResult)
                   .arg(lResult == 1 ? QStringLiteral(" (%1 opens in Direct Mode)").arg(path) : QString()));
    CoFreeUnusedLibraries();
    return lResult;
}

void MainWindow::chooseAndOpenTransform()
{
    const QStringList files = plinth::dialogs().openFiles(
        this, tr("Open Transform"), QStringLiteral("Transform Files (*.mst)"), QString(), false);
    if (!files.isEmpty())
        openTransform(files.first());
}

int MainWindow::openTransform(const QString &path)
{
    // All three are passed by reference and read back afterwards, so whatever the wizard writes
    // into any of them, including the transform path, shows up in the output.
    CComBSTR mst(path.toStdString()), baseMsi(""), transforms("");
    const int lResult = callWizard(this, "ShowMSTWizard", {byRef(mst), byRef(baseMsi), byRef(transforms)});
    if (lResult >= 0)
        output(QStringLiteral("Open Transform: lResult %1, transform \"%2\", base package \"%3\", transforms \"%4\"")
                   .arg(lResult)
                   .arg(QString::fromStdString(mst.ansi()), QString::fromStdString(baseMsi.ansi()),
                        QString::fromStdString(transforms.ansi())));
    CoFreeUnusedLibraries();
    return lResult;
}
