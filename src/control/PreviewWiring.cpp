/*
 * Gives the options dialog two callbacks that reach the preview picture and the company list
 * through guarded pointers, since either may be destroyed before a callback runs.
 */
#include "control/PreviewWiring.h"

#include "preview/SeirikenPicture.h"
#include "preview/mdlSeiriken.h"
#include "optionsdialog/frmOption.h"

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>

namespace previewwiring {

void install(frmOption &options, SeirikenPicture &picture, QComboBox *companies)
{
    QPointer<SeirikenPicture> pic(&picture);
    QPointer<QComboBox> list(companies);
    options.onSetPlgin = [pic, list](const QString &path, QListWidget *capabilities, QPlainTextEdit *notes) {
        if (!pic)
            return false;
        // A company list already destroyed goes in as null, whereas a missing picture returns
        // early.
        return mdlSeiriken::SetPlgin(path, {capabilities, notes}, *pic, list.data());
    };
    options.onClearCompanyList = [list] {
        if (list)
            list->clear();
    };
}

} // namespace previewwiring
