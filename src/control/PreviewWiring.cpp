#include "control/PreviewWiring.h"

#include "preview/SeirikenPicture.h"
#include "preview/mdlSeiriken.h"
#include "settings/frmOption.h"

#include <QComboBox>
#include <QPointer>

namespace previewwiring {

void install(frmOption &options, SeirikenPicture &picture, QComboBox *companies)
{
    QPointer<frmOption> dialog(&options);
    QPointer<SeirikenPicture> pic(&picture);
    QPointer<QComboBox> list(companies);
    options.onSetPlgin = [dialog, pic, list](const QString &path) {
        if (!dialog || !pic)
            return false;
        return mdlSeiriken::SetPlgin(path, {dialog->List1, dialog->txtPlginComment}, *pic, list.data());
    };
    options.onClearCompanyList = [list] {
        if (list)
            list->clear();
    };
}

} // namespace previewwiring
