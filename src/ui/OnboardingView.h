/*
 * Declares the welcome form: builder functions that each return one section, two switch values
 * kept in plain members, and pointers to the widgets that change after construction. The event
 * overrides and showState() work on that shared set.
 */
#pragma once

#include <QWidget>

class QPushButton;

namespace quorvel {

class QuorvelController;
class SettingsToggleRow;
class StatusMessageRow;
class SymbolView;
class ThemedLabel;

// The welcome window's content: authorise the folder, choose the start-up options, finish.
// The two switches are the view's own until "完成设置" hands them to the controller.
class OnboardingView : public QWidget
{
    Q_OBJECT

public:
    // The controller is kept by reference, so it must outlive the view.
    explicit OnboardingView(QuorvelController& controller, QWidget* parent = nullptr);

    [[nodiscard]] bool launchAtLogin() const { return m_launchAtLogin; }
    [[nodiscard]] bool organizeExistingFiles() const { return m_organizeExistingFiles; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    [[nodiscard]] QWidget* makeIntroduction();
    [[nodiscard]] QWidget* makeFolderCard();
    [[nodiscard]] QWidget* makeOptionsCard();
    [[nodiscard]] QWidget* makePrivacyNote();
    [[nodiscard]] QWidget* makeCompletionBar();
    void showState();
    void finish();

    QuorvelController& m_controller;
    // Until something changes them, launchAtLogin() reports true and organizeExistingFiles()
    // false.
    bool m_launchAtLogin = true;
    bool m_organizeExistingFiles = false;
    // These pointers start out null, so code that uses one must run after it has been set.
    SymbolView* m_folderSymbol = nullptr;
    ThemedLabel* m_folderState = nullptr;
    ThemedLabel* m_folderName = nullptr;
    QPushButton* m_folderButton = nullptr;
    QWidget* m_folderRequiredNotice = nullptr;
    SettingsToggleRow* m_launchAtLoginRow = nullptr;
    SettingsToggleRow* m_organizeExistingRow = nullptr;
    StatusMessageRow* m_statusMessage = nullptr;
    ThemedLabel* m_chooseFirst = nullptr;
    QPushButton* m_finishButton = nullptr;
};

} // namespace quorvel
