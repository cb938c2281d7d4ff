#include "app_qt/file_panels.h"

#include "app/document_dialogs.h"
#include "app/file_commands.h"
#include "app/framework_dialogs.h"
#include "app/headless_documents.h"
#include "app/missing_services.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "plugins/host/plugin_file_formats.h"
#include "resources/file_dialogs.h"
#include "script/script_commands.h"
#include "ui/user_experience.h"
#include "utility/file_type_table.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace Zantiq::Orvella::App {

namespace {

// The open panel's filters: the table's documents and pictures, then scripts.
QString documentFilter() {
    return QString::fromStdString(Utility::DocumentOpenFilters()) + QStringLiteral(";;Scripts (*.txt);;All files (*)");
}

QWidget* dialogParent() {
    return QApplication::activeWindow();
}

class OnScreenFilePanels : public IFilePanels {
public:
    // The framework's New dialog, as every dialog of the documents.
    bool askNewDocument(NewDocumentSettings& settings) override { return AskNewDocument(settings); }

    // A folder that is not there (no Documents folder made yet) gives way to
    // the nearest one above it that is.
    std::string chooseFileToOpen(const std::string& folder) override {
        if (UI::IsUnattended()) return {};
        QString start = QString::fromStdString(folder);
        while (!start.isEmpty() && !QFileInfo(start).isDir()) {
            const QString above = QFileInfo(start).path();
            start = above == start ? QString() : above;
        }
        return QFileDialog::getOpenFileName(dialogParent(), QStringLiteral("Open"), start, documentFilter())
            .toStdString();
    }

    // The save panel offers one type a filter; the chosen type's ending is
    // added to a name without one before the panel's own question about
    // replacing a file, so no file is replaced unasked.
    std::string chooseFileToSave(const std::string& suggested) override {
        if (UI::IsUnattended()) return {};
        struct SaveType {
            QString filter;
            QString ending;
        };
        std::vector<SaveType> types;
        for (const Utility::SaveChoice& type : Utility::SaveChoices())
            types.push_back({QString::fromStdString(type.filter), QString::fromStdString(type.ending)});
        // Then the types plug-ins write, unless a type of ours has the ending.
        for (const Plugins::Host::PluginSaveType& type : Plugins::Host::plugin_save_types())
            if (PictureFormatOf("x." + type.ending) == PictureFormat::None)
                types.push_back({QString::fromStdString(type.name + " (*." + type.ending + ")"),
                                 QString::fromStdString(type.ending)});
        auto known = [](const std::string& name) {
            return PictureFormatOf(name) != PictureFormat::None || Plugins::Host::plugin_export_for(name) != nullptr;
        };
        QStringList filters;
        for (const SaveType& type : types) filters << type.filter;
        QFileDialog dialog(dialogParent(), QStringLiteral("Save As"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters(filters);
        // The type of the suggested name is the one offered first.
        int chosen = 0;
        for (int i = 0; i < int(types.size()); ++i) {
            const std::string probe = "x." + types[size_t(i)].ending.toStdString();
            if (PictureFormatOf(probe) != PictureFormat::None ? PictureFormatOf(probe) == PictureFormatOf(suggested)
                                                              : Plugins::Host::plugin_export_for(probe) ==
                                                                    Plugins::Host::plugin_export_for(suggested))
                chosen = i;
        }
        dialog.selectNameFilter(filters[chosen]);
        dialog.setDefaultSuffix(types[size_t(chosen)].ending);
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
            const int index = int(filters.indexOf(filter));
            if (index >= 0) dialog.setDefaultSuffix(types[size_t(index)].ending);
        });
        dialog.selectFile(QString::fromStdString(suggested));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        QString path = dialog.selectedFiles().front();
        // A name with an ending of no type ("notes.v2") gets the chosen
        // type's too; the panel did not ask about that name, so it is asked here.
        if (!known(path.toStdString())) {
            const int index = std::max(0, int(filters.indexOf(dialog.selectedNameFilter())));
            path += QStringLiteral(".") + types[size_t(index)].ending;
            if (QFileInfo::exists(path) &&
                QMessageBox::question(dialogParent(), QStringLiteral("Save As"),
                                      QStringLiteral("“%1” exists already. Replace it?").arg(path),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
                return {};
        }
        return path.toStdString();
    }

    bool askImageMaps(const std::string&, unsigned& kinds) override { return AskImageMaps(kinds); }

    std::string chooseMovieFileToSave(const std::string& suggested) override {
        if (UI::IsUnattended()) return {};
        QFileDialog dialog(dialogParent(), QStringLiteral("New Movie"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters({QStringLiteral("Movie (*.frm)")});
        dialog.setDefaultSuffix(QStringLiteral("frm"));
        dialog.selectFile(QString::fromStdString(suggested));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        return dialog.selectedFiles().front().toStdString();
    }

    bool confirmRevert(const std::string& name) override {
        if (UI::IsUnattended()) return false;
        const QString text = QStringLiteral("Go back to the saved “%1”? The changes made since will be lost.")
                                 .arg(QString::fromStdString(name));
        return QMessageBox::question(dialogParent(), QStringLiteral("Revert"), text,
                                     QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Ok;
    }

    bool confirmReplace(const std::string& path) override {
        if (UI::IsUnattended()) return false;
        const QString text = QStringLiteral("The script that plays wants to replace “%1”. Replace it?")
                                 .arg(QString::fromStdString(path));
        return QMessageBox::question(dialogParent(), QStringLiteral("Replace"), text,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    }

    // Keeping the layers is offered first, then (a PSD) writing them as the
    // format holds them, then flattening; the text says what each does.
    // Nobody to ask: the picture the name asks for.
    LayeredSave askLayeredSave(const LayeredSaveQuestion& question) override {
        if (UI::IsUnattended()) return IFilePanels::askLayeredSave(question);
        const QString ending = QFileInfo(QString::fromStdString(question.path)).suffix().toLower();
        const QString text = QStringLiteral("“%1” has layers.\n\n%2\n\nSave it as an Orvella document (.rif) to keep "
                                            "every layer as it is.")
                                 .arg(QString::fromStdString(question.name), QString::fromStdString(question.consequence));
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Save"), text, QMessageBox::NoButton, dialogParent());
        box.setObjectName(QStringLiteral("LayeredSaveQuestion"));
        QPushButton* keep = box.addButton(QStringLiteral("Save as Orvella Document…"), QMessageBox::AcceptRole);
        QPushButton* asHeld = question.formatHoldsLayers
                                  ? box.addButton(QStringLiteral("Save Layers as .%1").arg(ending), QMessageBox::AcceptRole)
                                  : nullptr;
        QPushButton* flatten = box.addButton(QStringLiteral("Flatten"), QMessageBox::DestructiveRole);
        box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(keep);
        box.exec();
        if (box.clickedButton() == keep) return LayeredSave::KeepLayers;
        if (asHeld != nullptr && box.clickedButton() == asHeld) return LayeredSave::AsFormatHolds;
        if (box.clickedButton() == flatten) return LayeredSave::Flatten;
        return LayeredSave::Cancel;
    }

    // The quality steps in a list, the nearest to the current quality
    // chosen; nobody to ask: the quality as it is.
    bool askJpegQuality(const std::string& path, float& quality) override {
        if (UI::IsUnattended()) return true;
        QInputDialog dialog(dialogParent());
        dialog.setObjectName(QStringLiteral("JpegQualityQuestion"));
        dialog.setWindowTitle(QStringLiteral("JPEG Quality"));
        dialog.setLabelText(QStringLiteral("Quality of “%1”:").arg(QFileInfo(QString::fromStdString(path)).fileName()));
        QStringList names;
        int nearest = 0;
        for (const JpegQualityStep& step : kJpegQualitySteps) {
            if (std::abs(step.quality - quality) < std::abs(kJpegQualitySteps[nearest].quality - quality))
                nearest = int(names.size());
            names << QStringLiteral("%1 (%2)").arg(QString::fromLatin1(step.name)).arg(int(step.quality * 100.0f + 0.5f));
        }
        dialog.setComboBoxItems(names);
        dialog.setComboBoxEditable(false);
        dialog.setTextValue(names[nearest]);
        if (dialog.exec() != QDialog::Accepted) return false;
        const int chosen = int(names.indexOf(dialog.textValue()));
        if (chosen >= 0) quality = kJpegQualitySteps[chosen].quality;
        return true;
    }

    // Yes converts, No keeps the paths, Cancel (or closing the box) cancels
    // the open; nobody to ask: keep them.
    int askConvertPaths(const std::string& name) override {
        if (UI::IsUnattended()) return App::kKeepPaths;
        std::wstring text = App::TableText("Message Boxes|Convert Paths To Shapes");
        if (text.empty()) text = L"This document contains paths. Convert them to shapes?";
        QMessageBox box(QMessageBox::Question, QString::fromStdString(name), QString::fromStdWString(text),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, dialogParent());
        box.setObjectName(QStringLiteral("ConvertPathsQuestion"));
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::Cancel);
        switch (box.exec()) {
        case QMessageBox::Yes: return App::kConvertPaths;
        case QMessageBox::No: return App::kKeepPaths;
        default: return App::kCancelOpen;
        }
    }

    void tell(const std::string& message) override {
        // Nobody at the window (a socket request among others): the shell's
        // report takes it, which a request keeps for its reply.
        if (UI::IsUnattended()) {
            Registered<App::IShellReporter>::get().report(message);
            return;
        }
        QMessageBox::warning(dialogParent(), QStringLiteral("Orvella"), QString::fromStdString(message));
    }
};

// The script commands' panels: a script is exported as a text (which File >
// Open plays), libraries are any file; their dialogs are the framework's.
class OnScreenScriptPanels : public Script::IScriptCommandHost {
public:
    int RunModalDialog(const std::string& layout) override { return RunFrameworkDialog(utf8_to_w(layout)); }
    std::string AskOpenFile(short, const std::string&) override { return askOpen(QStringLiteral("Open")); }
    std::string AskOpenFileTitled(const std::wstring& title, const std::string&) override {
        return askOpen(QString::fromStdWString(title));
    }
    std::string AskSaveFile(short, const std::string& proposed) override {
        if (UI::IsUnattended()) return {};
        QFileDialog dialog(dialogParent(), QStringLiteral("Export"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters({QStringLiteral("Script text (*.txt)"), QStringLiteral("All files (*)")});
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        dialog.selectFile(QString::fromStdString(proposed));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        return dialog.selectedFiles().front().toStdString();
    }

private:
    static std::string askOpen(const QString& title) {
        if (UI::IsUnattended()) return {};
        return QFileDialog::getOpenFileName(dialogParent(), title, QString(), QStringLiteral("All files (*)"))
            .toStdString();
    }
};

// The common open and save dialogs of the library, import and export
// commands: the request's title and folder, one filter per offered file
// type (its extensions; "????" any file), the default type's filter chosen.
class OnScreenFileDialogPanel : public Resources::IFileDialogPanel {
public:
    bool run(const Resources::FileDialogRequest& request, Resources::FileDialogAnswer& answer) override {
        if (UI::IsUnattended()) return false;
        QFileDialog dialog(dialogParent(), QString::fromStdWString(request.title));
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        if (!request.save) dialog.setFileMode(QFileDialog::ExistingFile);
        if (!request.location.empty()) dialog.setDirectory(QString::fromStdWString(request.location));
        if (!request.fileName.empty()) dialog.selectFile(QString::fromStdWString(request.fileName));
        QStringList filters;
        QString chosen;
        for (unsigned int type : request.types) {
            const QString filter = filterOf(type);
            filters << filter;
            if (type == request.defaultType) chosen = filter;
        }
        if (filters.isEmpty()) filters << QStringLiteral("All files (*)");
        dialog.setNameFilters(filters);
        if (!chosen.isEmpty()) dialog.selectNameFilter(chosen);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
        const QFileInfo file(dialog.selectedFiles().front());
        answer.location = (file.absolutePath() + QLatin1Char('/')).toStdWString();
        answer.fileName = file.fileName().toStdWString();
        return true;
    }

private:
    static QString filterOf(unsigned int type) {
        if (type == 0x3F3F3F3Fu) return QStringLiteral("All files (*)");
        QStringList patterns;
        for (bool longForm : {false, true}) {
            // The text is kept while its bytes are read: the ending is
            // returned by value.
            const TKvoStringUTF8 kept = GetExtFromFileType(type, longForm);
            const char* ending = kept.GetUTF8();
            if (ending && *ending) patterns << QStringLiteral("*.") + QString::fromUtf8(ending).toLower();
        }
        // Named by its ending ("PNG files"), not by its four-character code;
        // a type without an ending by the name the string table gives it
        // ("Colour sets"), its code only when it has none.
        if (patterns.isEmpty()) {
            const char code[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
            bool found = false;
            const std::wstring name = Platform::String::Table::instance()->getString(
                L"FileTypeNames", QString::fromLatin1(code).toStdWString(), found);
            if (found && !name.empty()) return QString::fromStdWString(name) + QStringLiteral(" (*)");
            return QString::fromLatin1(code).trimmed() + QStringLiteral(" files (*)");
        }
        return patterns.front().mid(2).toUpper() + QStringLiteral(" files (") + patterns.join(QLatin1Char(' ')) +
               QLatin1Char(')');
    }
};

} // namespace

void RegisterOnScreenFilePanels() {
    static OnScreenFilePanels panels;
    static OnScreenScriptPanels scriptPanels;
    static OnScreenFileDialogPanel fileDialogs;
    FilePanels::set(&panels);
    Resources::FileDialogPanel::set(&fileDialogs);
    Script::ScriptCommandHostSlot::set(&scriptPanels);
}

} // namespace Zantiq::Orvella::App
