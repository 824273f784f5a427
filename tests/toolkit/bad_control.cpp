// A dialog that names a control its template does not hold, in the way given
// by the argument. Each way must stop the program with a message naming the
// template and the id; CTest checks the message.
#include "resource.h"
#include "tk_dialog.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace {

// The settings page with one handler or lookup aimed at a control of the
// generator dialog, which the page does not have.
class WrongPage : public tk::Dialog {
public:
    explicit WrongPage(const char* how) : tk::Dialog(IDD_SETTING_MIPI_ADV), m_how(how) {}
    void Run() {
        if (std::strcmp(m_how, "edit-lookup") == 0) Edit(IDC_GEN_WIDTH);
        if (std::strcmp(m_how, "list-lookup") == 0) Combo(IDC_VSSP);
    }

protected:
    void BindMessageMap() override {
        if (std::strcmp(m_how, "edit-handler") == 0) OnEditUpdate(IDC_GEN_WIDTH, this, &WrongPage::Nothing);
        if (std::strcmp(m_how, "list-handler") == 0) OnSelChange(IDC_VSSP, this, &WrongPage::Nothing);
        if (std::strcmp(m_how, "click-handler") == 0) OnClicked(IDC_APPLY, this, &WrongPage::Nothing);
    }

private:
    void Nothing() {}
    const char* m_how;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) return 2;
    if (std::strcmp(argv[1], "modal-page") == 0) {
        tk::Dialog page(IDD_SETTING_MIPI_ADV);
        page.DoModal();
        return 0;
    }
    QWidget host;
    WrongPage page(argv[1]);
    page.Create(&host);
    page.Run();
    std::puts("no fault found");
    return 0;
}
