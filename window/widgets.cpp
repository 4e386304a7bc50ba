// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/widgets.h"

#include "window/dropdown.h"
#include "window/services.h"

#include <QComboBox>
#include <QEnterEvent>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace {
// Light on the top and left edges, dark on the others: raised; the other
// way round: sunken.
void drawBevel(QPainter &p, const QRect &r, bool raised = true)
{
    const QColor light(255, 255, 255, 170);
    const QColor dark(0, 0, 0, 110);
    p.setPen(raised ? light : dark);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(raised ? dark : light);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

// Sets the colour for all three groups, so that it stays the same when the window loses focus or
// the widget is disabled. The other roles keep their present colours.
void setRoleColor(QWidget *w, QPalette::ColorRole role, const QColor &color)
{
    QPalette pal = w->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, role, color);
    w->setPalette(pal);
}
} // namespace

TGroupBox::TGroupBox(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    // These margins are the origin that clientPos, setClientLeft and setClientTop count from for a
    // child of the box.
    setContentsMargins(4, 3, 4, 4);
}

void TGroupBox::setColor(const QString &color)
{
    m_color = QColor(color);
    update();
}

void TGroupBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_color);
    p.setPen(m_color.lighter(170));
    // drawRect with a one-pixel pen paints one pixel past the rectangle's width and height, hence
    // the extra -1 on the right and bottom. In a box 100 wide this lighter frame covers columns 1
    // to 98, just inside the darker one on 0 and 99.
    p.drawRect(rect().adjusted(1, 1, -2, -2));
    p.setPen(m_color.darker(200));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

TPanel::TPanel(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
}

void TPanel::setCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void TPanel::setColor(const QString &color)
{
    // An empty name takes the colour away: paintEvent then skips its fill, and the opaque
    // attribute is cleared so that what lies beneath is painted again.
    m_color = color.isEmpty() ? QColor() : QColor(color);
    // A coloured panel covers all of its area: what lies beneath it, such as
    // the play area under the entry panel, is then neither painted nor has
    // its pictures and fonts loaded while the panel is up.
    setAttribute(Qt::WA_OpaquePaintEvent, m_color.isValid() && m_color.alpha() == 255);
    update();
}

void TPanel::setBevelOuter(const QString &bevel)
{
    m_raised = bevel == u"raised";
    update();
}

void TPanel::setSingleBorder(bool single)
{
    m_single = single;
    // The flag counts as 0 or 1 pixel: the contents rectangle begins inside the border that
    // paintEvent draws.
    setContentsMargins(single, single, single, single);
    update();
}

void TPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_color.isValid())
        p.fillRect(rect(), m_color);
    QRect r = rect().adjusted(0, 0, -1, -1);
    if (m_single) {
        p.setPen(Qt::black);
        p.drawRect(r);
        // Moves the bevel inside the black border; without this step it would be drawn over it.
        r.adjust(1, 1, -1, -1);
    }
    if (m_raised)
        drawBevel(p, r);
    if (!m_caption.isEmpty()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignCenter, m_caption);
    }
}

TShape::TShape(QWidget *parent) : QWidget(parent) {}

void TShape::setBrushColor(const QString &c)
{
    m_brush = QColor(c);
    update();
}

void TShape::setPenColor(const QString &c)
{
    m_pen = QColor(c);
    update();
}

void TShape::setPenWidth(int w)
{
    m_penWidth = w;
    update();
}

void TShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int w = m_penWidth;
    // The outline is what remains of a full fill in the pen colour once the middle is covered:
    // with a pen width of 2, a 20 by 20 shape keeps a 16 by 16 middle.
    p.fillRect(rect(), m_pen);
    p.fillRect(rect().adjusted(w, w, -w, -w), m_brush);
}

TLabel::TLabel(QWidget *parent) : QWidget(parent)
{
    // A label lets the pointer through, so a picture under its text still gets its clicks and its
    // enter and leave events.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TLabel::setCaption(const QString &caption)
{
    m_caption = caption;
    // The label takes the size of its text with each new caption, so a size set from outside lasts
    // until the next caption or font change.
    fitToCaption();
    update();
}

QString TLabel::displayText() const
{
    return shownText(m_caption);
}

QSize TLabel::sizeHint() const
{
    if (m_caption.isEmpty())
        return {1, 1};
    const QFontMetrics fm(font());
    // The rectangle is far larger than a caption needs, so the result is the size of the text
    // itself, with line breaks counted. It must measure displayText(), the same text paintEvent
    // draws, or the label would cut off or overshoot its caption.
    return fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, displayText())
        .size();
}

void TLabel::fitToCaption()
{
    resize(sizeHint());
}

void TLabel::changeEvent(QEvent *event)
{
    // applyLayoutFont may set the font long after the caption; the label is then measured again
    // with the new face.
    if (event->type() == QEvent::FontChange)
        fitToCaption();
    QWidget::changeEvent(event);
}

void TLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, displayText());
}

TImage::TImage(QWidget *parent) : QWidget(parent) {}

void TImage::setPicture(const QString &name)
{
    // The name alone does not settle it: setImage leaves the name empty, so an empty name given
    // while an image is shown must still go on and remove that image.
    if (name == m_picture && m_image.isNull())
        return;
    m_picture = name;
    m_image = QImage();
    update();
}

void TImage::setImage(const QImage &image)
{
    m_image = image;
    // With the name forgotten, setPicture brings back even the picture shown before this image. A
    // null image leaves nothing to paint.
    m_picture.clear();
    update();
}

void TImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_image.isNull())
        p.drawImage(0, 0, m_image);
    else if (!m_picture.isEmpty())
        p.drawPixmap(0, 0, embeddedPicture(m_picture, devicePixelRatioF()));
}

void TImage::enterEvent(QEnterEvent *)
{
    emit mouseEntered();
}

void TImage::leaveEvent(QEvent *)
{
    emit mouseLeft();
}

void TImage::mousePressEvent(QMouseEvent *event)
{
    // Assigned on every press, so pressing another button while the left one is held cancels the
    // click.
    m_pressed = event->button() == Qt::LeftButton;
}

void TImage::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    // Cleared before the signal goes out: a handler may open a modal box, and events that arrive
    // meanwhile must not find the old press.
    m_pressed = false;
    if (click)
        emit clicked();
}

TBitBtn::TBitBtn(QWidget *parent) : QPushButton(parent) {}

void TBitBtn::paintEvent(QPaintEvent *event)
{
    // Without a backColor property the button is left to the style. With one, the colour comes
    // from the palette's Button role, where applyLayoutSettings puts it.
    if (!property("backColor").isValid()) {
        QPushButton::paintEvent(event);
        return;
    }
    // The style's gradient would lighten and darken the layout's colour:
    // the face is that colour, flat, a shade darker while pressed. A
    // disabled button keeps its face and greys its caption.
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const bool sunken = option.state & (QStyle::State_Sunken | QStyle::State_On);
    const QColor face = palette().color(QPalette::Button);
    p.fillRect(rect(), sunken ? face.darker(115) : face);
    p.setPen(QColor(0, 0, 0, 150));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    drawBevel(p, rect().adjusted(1, 1, -2, -2), !sunken);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
    if (sunken)
        option.rect.translate(1, 1);
    p.drawControl(QStyle::CE_PushButtonLabel, option);
}

void registerEmbeddedResources()
{
    // The static's initialiser runs once, however often the function is called. Q_INIT_RESOURCE
    // must stand in a function outside any namespace, so this one cannot move into the anonymous
    // namespace.
    static const bool registered = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(registered);
}

QIcon programIcon()
{
    // The resource has no suffix: named by its format, it is read by the
    // ICO reader alone, where QIcon(path) would first look its type up in
    // the system's MIME database, a millisecond of the start.
    return QPixmap::fromImage(QImage(QStringLiteral(":/ICO/MAINICON"), "ICO"));
}

// The reference points into the cache, and a later call may insert an entry and move the others:
// use or copy the pixmap before calling again.
const QPixmap &embeddedPicture(const QString &name, qreal devicePixelRatio)
{
    static QHash<QString, QPixmap> cache;
    // At a ratio of 1.25 the plain picture is used, at 1.5 the "@2x" one.
    const bool dense = devicePixelRatio > 1.25;
    const QString key = dense ? name + QStringLiteral("@2x") : name;
    auto it = cache.find(key);
    if (it == cache.end()) {
        QPixmap pixmap;
        // A dense picture is drawn at half its pixel size, so 200 pixels take 100 units. If it
        // cannot be loaded, the plain one is kept under the "@2x" key, and the failed load is not
        // tried again at each paint.
        if (dense && pixmap.load(QStringLiteral(":/") + key))
            pixmap.setDevicePixelRatio(2.0);
        else
            pixmap.load(QStringLiteral(":/") + name);
        it = cache.insert(key, pixmap);
    }
    return *it;
}

namespace {
void applyLayoutFont(QWidget *w)
{
    static QHash<QString, QFont> fonts;
    const QString setting = w->property("fontSpec").toString();
    if (setting.isEmpty())
        return;
    auto it = fonts.find(setting);
    if (it == fonts.end()) {
        // The setting reads family, pixel size and style, parted by "|": "Arial|16|bold" gives a
        // bold 16-pixel Arial. Each distinct setting is parsed once and then taken from the cache.
        const QStringList parts = setting.split(u'|');
        QFont font(parts.value(0));
        font.setPixelSize(parts.value(1).toInt());
        font.setBold(parts.value(2).contains(u"bold"));
        font.setItalic(parts.value(2).contains(u"italic"));
        it = fonts.insert(setting, font);
    }
    w->setFont(*it);
}

QWidgetList selfAndBeneath(QWidget *root)
{
    QWidgetList widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    return widgets;
}
} // namespace

void applyLayoutFonts(const QWidgetList &roots)
{
    for (QWidget *root : roots)
        for (QWidget *w : selfAndBeneath(root))
            applyLayoutFont(w);
}

// Gives colours and drop-down behaviour to the whole tree at once, but leaves out the fonts of the
// widgets in fontsLater and of all beneath them. Those keep their inherited font until the caller
// passes the same list to applyLayoutFonts.
void applyLayoutSettings(QWidget *root, const QWidgetList &fontsLater)
{
    for (QWidget *w : selfAndBeneath(root)) {
        if (std::none_of(fontsLater.begin(), fontsLater.end(), [w](const QWidget *later) {
                return later == w || later->isAncestorOf(w);
            }))
            applyLayoutFont(w);
        const QString text = w->property("textColor").toString();
        if (!text.isEmpty()) {
            // A disabled button greys its text as usual; every other control
            // keeps its colour, so that a judged answer stays readable.
            QPalette pal = w->palette();
            const bool button = w->inherits("QAbstractButton");
            for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                if (button && group == QPalette::Disabled)
                    continue;
                // Labels, entry fields and buttons each take their text colour from a different
                // role, so all three are set.
                for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                    pal.setColor(group, role, QColor(text));
            }
            w->setPalette(pal);
        }
        if (auto *combo = qobject_cast<QComboBox *>(w);
            combo && combo->property("autoDropDown").toBool())
            dropDownWhileTyping(combo);
        const QString back = w->property("backColor").toString();
        if (!back.isEmpty()) {
            // The role must be the one the control fills its background from: Button for buttons,
            // Base for entry fields and lists, Window for the rest.
            const auto role = w->inherits("QAbstractButton") ? QPalette::Button
                              : w->inherits("QAbstractScrollArea") || w->inherits("QLineEdit")
                                  ? QPalette::Base
                                  : QPalette::Window;
            setRoleColor(w, role, QColor(back));
        }
    }
}

// Position within the parent's contents rectangle, the reverse of setClientLeft and setClientTop.
// In a TGroupBox, with margins of 4 and 3, a child at (14, 23) is at client position (10, 20), and
// setClientLeft(w, 10) moves it to x = 14. All three need a widget that has a parent.
QPoint clientPos(const QWidget *w)
{
    return w->geometry().topLeft() - w->parentWidget()->contentsRect().topLeft();
}

void setClientLeft(QWidget *w, int left)
{
    w->move(left + w->parentWidget()->contentsRect().left(), w->y());
}

void setClientTop(QWidget *w, int top)
{
    w->move(w->x(), top + w->parentWidget()->contentsRect().top());
}

// Changes the Base role, the one applyLayoutSettings gives entry fields and lists, so a later call
// replaces the layout's colour.
void setFieldColor(QWidget *w, const QColor &color)
{
    setRoleColor(w, QPalette::Base, color);
}
