/*
 * Works the real Qt file dialogs behind the two choosers the way a user would. PendingAnswer
 * starts a chooser's coroutine and keeps its result, shownDialog() finds the dialog that appears,
 * and the test inspects it, accepts or rejects it, and then collects the answer. Everything runs
 * on one thread, so dialog and coroutine advance only while a wait turns the event loop. An empty
 * optional is the answer to a cancelled dialog.
 */
#include "app/FileDialogFolderChooser.h"
#include "app/FileDialogSaveFileChooser.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// Limits how long a wait may poll, in milliseconds; each wait ends as soon as its condition holds.
constexpr int generousTimeout = 20000;

// A chooser's answer, filled in when its task finishes while the test works the dialog.
template <typename Chooser, typename Request> class PendingAnswer
{
public:
    PendingAnswer(Chooser& chooser, Request request)
    {
        QCoro::Task<std::optional<QString>> task;
        // The request type selects the chooser's method at compile time, so only the matching call
        // has to exist on the chooser.
        if constexpr (std::is_same_v<Request, FolderChooserRequest>)
            task = chooser.chooseFolder(std::move(request));
        else
            task = chooser.chooseSaveFile(std::move(request));
        // The callback writes through `this`, so the object must stay where it is until the task
        // has finished. Tests therefore call arrive() before it goes out of scope.
        QCoro::connect(std::move(task), qApp, [this](std::optional<QString> answer) {
            m_answer = std::move(answer);
            m_done = true;
        });
    }

    [[nodiscard]] bool arrive()
    {
        return QTest::qWaitFor([this] { return m_done; }, generousTimeout);
    }
    [[nodiscard]] const std::optional<QString>& answer() const { return m_answer; }

private:
    std::optional<QString> m_answer;
    // Kept apart from the answer because a cancelled dialog also ends with an empty optional,
    // which would look like no answer yet.
    bool m_done = false;
};

QFileDialog* shownDialog()
{
    // Polls until a visible file dialog exists and stays null if none appears in time, which is
    // why the wait's own result can be dropped. Hidden dialogs left from an earlier round are
    // passed over.
    QFileDialog* found = nullptr;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
                    found = dialog;
            }
            return found != nullptr;
        },
        generousTimeout));
    return found;
}

} // namespace

TEST(FileDialogFolderChooser, offersFoldersOnlyAndAnswersTheChosenOneOrNothing)
{
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath(u"Downloads"_s));
    const QString downloads = QDir(home.path()).filePath(u"Downloads"_s);
    FileDialogFolderChooser chooser;
    const FolderChooserRequest request{u"授权 Quorvel 访问“下载”文件夹"_s, u"请选择当前用户的“下载”文件夹。"_s,
                                       u"授权"_s, home.path()};
    // One chooser serves both rounds, so the second also shows that it can ask again after an
    // accepted answer.
    for (const bool accepting : {true, false}) {
        SCOPED_TRACE(accepting ? "accepted" : "cancelled");
        PendingAnswer answer(chooser, request);
        QFileDialog* dialog = shownDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), request.title);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog->labelText(QFileDialog::Accept), u"授权"_s);
        // Canonical paths are compared because the temporary folder may be reached through a
        // symbolic link.
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(home.path()).canonicalPath());
        EXPECT_TRUE(dialog->isModal());
        if (accepting) {
            dialog->setDirectory(downloads);
            // accept() is protected in QFileDialog but public and virtual in QDialog, so the cast
            // still reaches the file dialog's own version.
            static_cast<QDialog*>(dialog)->accept(); // as the accept button does
        } else {
            dialog->reject();
        }
        ASSERT_TRUE(answer.arrive());
        if (accepting) {
            ASSERT_TRUE(answer.answer());
            EXPECT_EQ(QDir(*answer.answer()).canonicalPath(), QDir(downloads).canonicalPath());
        } else {
            EXPECT_FALSE(answer.answer());
        }
    }
}

TEST(FileDialogSaveFileChooser, offersTheOneTypeUnderTheProposedName)
{
    QTemporaryDir folder;
    FileDialogSaveFileChooser chooser;
    const SaveFileChooserRequest request{u"导出整理记录"_s, u"导出"_s, u"Quorvel-history.csv"_s, u"text/csv"_s};
    PendingAnswer answer(chooser, request);
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), request.title);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), u"导出"_s);
    EXPECT_EQ(dialog->mimeTypeFilters(), QStringList{u"text/csv"_s});
    // The request carries a file name and a MIME type but no separate suffix, so the chooser has
    // to supply this one itself.
    EXPECT_EQ(dialog->defaultSuffix(), u"csv"_s);
    EXPECT_TRUE(dialog->selectedFiles().constFirst().endsWith(u"/Quorvel-history.csv"_s))
        << dialog->selectedFiles().constFirst().toStdString();

    // A name typed without its extension gets the type's.
    dialog->setDirectory(folder.path());
    // The dialog appends the default suffix to a name without one: "export" becomes "export.csv".
    // The folder is new and empty, so no question about overwriting interrupts accept().
    dialog->selectFile(u"export"_s);
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_TRUE(answer.arrive());
    ASSERT_TRUE(answer.answer());
    const QFileInfo chosen(*answer.answer());
    EXPECT_EQ(chosen.fileName(), u"export.csv"_s);
    EXPECT_EQ(chosen.dir().canonicalPath(), QDir(folder.path()).canonicalPath());
}
