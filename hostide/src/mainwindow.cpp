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

MainWindow::MainWindow(hostide::Host &host, QWidget *parent) : QMainWindow(parent), m_host(host)
{
    setWindowTitle(QStringLiteral("Karrowin Developer"));
    resize(900, 600);

    QMenu *file = menuBar()->addMenu(tr("&File"));
    QAction *openPackage = file->addAction(tr("Open MSI/MSM..."), this, &MainWindow::chooseAndOpenPackage);
    openPackage->setObjectName(QStringLiteral("actionOpenPackage"));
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

    m_host.onOutput = [this](const QString &text) { output(text); };
    m_host.onStatusText = [this](const QString &pane, const QString &text) {
        // A conversion keeps the user-interface thread busy: paint now.
        if (pane == QLatin1String("Main")) {
            m_main->setText(text);
            m_main->repaint();
        }
    };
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

int MainWindow::openPackage(const QString &path)
{
    auto fail = [this](const char *step, HRESULT hr) {
        const std::string why = com::systemMessage(hr);
        output(QStringLiteral("%1 failed: %2 (0x%3)")
                   .arg(QLatin1String(step), QString::fromStdString(why.empty() ? "Unknown error" : why))
                   .arg(quint32(hr), 8, 16, QLatin1Char('0')));
        return -1;
    };
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(CComBSTR("KRWI.MSIWizard"), &clsid);
    if (FAILED(hr))
        return fail("Finding KRWI.MSIWizard", hr);
    int lResult = -1;
    {
        CComPtr<IDispatch> wizard;
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void **>(&wizard));
        if (FAILED(hr))
            return fail("Creating KRWI.MSIWizard", hr);
        CComBSTR name("ShowWizard");
        LPOLESTR names[] = {name};
        DISPID id = DISPID_UNKNOWN;
        hr = wizard->GetIDsOfNames(GUID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(hr))
            return fail("Looking up ShowWizard", hr);
        CComBSTR package(path.toStdString()), baseMsi, transforms;
        VARIANT args[3]; // last first
        for (auto &a : args)
            VariantInit(&a);
        args[0].vt = VT_BSTR | VT_BYREF;
        args[0].pbstrVal = &transforms.m_str;
        args[1].vt = VT_BSTR | VT_BYREF;
        args[1].pbstrVal = &baseMsi.m_str;
        args[2].vt = VT_BSTR;
        args[2].bstrVal = package;
        DISPPARAMS params{args, nullptr, 3, 0};
        CComVariant result;
        hr = wizard->Invoke(id, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
        if (FAILED(hr))
            return fail("ShowWizard", hr);
        lResult = result.vt == VT_I4 ? result.lVal : -1;
    }
    output(QStringLiteral("Open MSI/MSM: lResult %1%2")
               .arg(lResult)
               .arg(lResult == 1 ? QStringLiteral(" (%1 opens in Direct Mode)").arg(path) : QString()));
    CoFreeUnusedLibraries();
    return lResult;
}
