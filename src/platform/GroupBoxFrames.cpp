/*
 * Wraps the application's Fusion style in a proxy that paints group box frames itself and hands
 * the other primitives on. The picture is decoded when the first frame is painted and kept in the
 * style object for later ones. Installing needs an existing QApplication, since it checks and
 * replaces that application's style.
 */
#include "platform/GroupBoxFrames.h"

#include <QApplication>
#include <qdrawutil.h>
#include <QGroupBox>
#include <QImageReader>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace platform {

namespace {

// Fusion's frame picture and the margins it is stretched by.
const char kFramePicture[] = ":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png";
constexpr int kFrameMargin = 6;
// The space Fusion leaves above the frame (below the title, when there is one).
constexpr int kTopMargin = 3;

class GroupBoxFrameStyle : public QProxyStyle {
public:
    explicit GroupBoxFrameStyle(QStyle *fusion)
        : QProxyStyle(fusion)
    {
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        // When the picture cannot be read, the base style still draws the frame.
        if (element != PE_FrameGroupBox || !framePicture()) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        int top = kTopMargin;
        const auto *box = qobject_cast<const QGroupBox *>(widget);
        // Without a QGroupBox to ask, room for a title is kept. With an indicator of 13 and a font
        // height of 16, top becomes 3 + 16 = 19; an untitled, uncheckable box keeps 3.
        if (!box || box->isCheckable() || !box->title().isEmpty())
            top += qMax(pixelMetric(PM_ExclusiveIndicatorHeight), option->fontMetrics.height());
        qDrawBorderPixmap(painter, option->rect.adjusted(0, top, 0, 0),
                          QMargins(kFrameMargin, kFrameMargin, kFrameMargin, kFrameMargin), m_frame);
    }

private:
    bool framePicture() const
    {
        if (!m_read) {
            // Set before reading, so a failed read is not tried again at every paint.
            m_read = true;
            QImageReader reader(QString::fromLatin1(kFramePicture), "png");
            reader.setAutoDetectImageFormat(false);
            m_frame = QPixmap::fromImage(reader.read());
        }
        return !m_frame.isNull();
    }

    mutable bool m_read = false;
    mutable QPixmap m_frame;
};

} // namespace

void installGroupBoxFrames()
{
    if (dynamic_cast<const GroupBoxFrameStyle *>(QApplication::style()))
        return;
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        return;
    // A fresh Fusion instance is wrapped because setStyle() deletes the style it replaces; the
    // proxy owns the new one.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(new GroupBoxFrameStyle(fusion));
}

} // namespace platform
