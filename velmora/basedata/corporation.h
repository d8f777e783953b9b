/*
 * Declares the partner list window and its form. The window exposes its tree, data set, grid,
 * search panel and current kind, and offers isSystemPartner to the form as well. kind_ holds the
 * type code of the chosen tree item, and new partners get it.
 */
#pragma once
// 往来单位: suppliers, customers and other partners.
#include "list_window.h"

class ReportPanel;

class QPushButton;

class TFSetup_corporation : public ListWindow {
    Q_OBJECT
public:
    explicit TFSetup_corporation(AppContext &app, QWidget *parent = nullptr);
    ~TFSetup_corporation() override;

    // The three partners the database is created with.
    static bool isSystemPartner(const QString &clientId);

    QTreeWidget *tree() const { return tree_; }
    DataSet *clients() const { return Client; }
    DBGrid *grid() const { return grid_; }
    ReportPanel *search() const { return search_; }
    // Returns "01", "02" or "03" after a kind has been picked, and an empty string before that.
    QString kind() const { return kind_; }
    QPushButton *DeleteButton, *EditButton, *AddButton, *PrintButton, *ExportButton;

    // Takes a top-level tree index. It ignores negative values and treats any index above 2 as the
    // last kind.
    void selectKind(int node);
    void addClient();
    void editClient();
    void deleteClient();
    void find();

private:
    void showDialog();
    void checkClient(DataSet &ds);
    DataSet *Client;
    QTreeWidget *tree_;
    DBGrid *grid_;
    ReportPanel *search_;
    QString kind_;
};

class TFSetup_add_corporation : public RecordDialog {
    Q_OBJECT
public:
    TFSetup_add_corporation(AppContext &app, DataSet &clients, QWidget *parent = nullptr);
};
