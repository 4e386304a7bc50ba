// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

// The small set of controls the window is built from, where Qt's own do not
// behave as the layout expects: self-sizing transparent labels, images that
// report the pointer, flat shapes and bevelled panels.

// A container whose children are placed in its client area.
class TGroupBox : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString color READ color WRITE setColor)
public:
    explicit TGroupBox(QWidget *parent = nullptr);
    QString color() const { return m_color.name(); }
    void setColor(const QString &color);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_color;
};

// A panel: a coloured area with an optional raised bevel, a centred caption
// and an optional single border line.
class TPanel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(QString color READ color WRITE setColor)
    Q_PROPERTY(QString bevelOuter READ bevelOuter WRITE setBevelOuter)
    Q_PROPERTY(bool singleBorder READ singleBorder WRITE setSingleBorder)
public:
    explicit TPanel(QWidget *parent = nullptr);
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QString color() const { return m_color.isValid() ? m_color.name() : QString(); }
    void setColor(const QString &color);
    QString bevelOuter() const
    {
        return m_raised ? QStringLiteral("raised") : QStringLiteral("none");
    }
    void setBevelOuter(const QString &bevel);
    bool singleBorder() const { return m_single; }
    void setSingleBorder(bool single);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_caption;
    QColor m_color; // invalid: the parent's colour shows through
    bool m_raised = true;
    bool m_single = false;
};

// A rectangle filled with a brush and outlined with a pen.
class TShape : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString brushColor READ brushColor WRITE setBrushColor)
    Q_PROPERTY(QString penColor READ penColor WRITE setPenColor)
    Q_PROPERTY(int penWidth READ penWidth WRITE setPenWidth)
public:
    explicit TShape(QWidget *parent = nullptr);
    QString brushColor() const { return m_brush.name(); }
    void setBrushColor(const QString &c);
    QString penColor() const { return m_pen.name(); }
    void setPenColor(const QString &c);
    int penWidth() const { return m_penWidth; }
    void setPenWidth(int w);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_brush = Qt::white;
    QColor m_pen = Qt::black;
    int m_penWidth = 1;
};

// A label with a transparent background that sizes itself to its caption.
// Captions keep their exact text; a "\n\r" pair shows as one line break.
class TLabel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    explicit TLabel(QWidget *parent = nullptr);
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QSize sizeHint() const override;
    void fitToCaption();

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *event) override;

private:
    QString displayText() const;
    QString m_caption;
};

// An image: shows a picture at its top left corner, unscaled, drawn with its
// transparency over what lies below; reports the pointer entering, leaving
// and clicking.
class TImage : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString picture READ picture WRITE setPicture)
public:
    explicit TImage(QWidget *parent = nullptr);
    // The name of the embedded picture shown, e.g. "PNG/vide".
    QString picture() const { return m_picture; }
    void setPicture(const QString &name);
    // Shows a picture drawn at run time instead of an embedded one.
    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }

signals:
    void mouseEntered();
    void mouseLeft();
    void clicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_picture;
    QImage m_image;
    bool m_pressed = false;
};

// A button. One the layout gives a colour ("backColor") shows a flat face
// of that colour in a plain bevel, sunken while pressed; the others look as
// the style draws them.
class TBitBtn : public QPushButton
{
    Q_OBJECT
public:
    explicit TBitBtn(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Registers the compiled-in layout and pictures; safe to call more than once.
void registerEmbeddedResources();

// The program's icon, from the embedded "ICO/MAINICON".
QIcon programIcon();

// The embedded picture of that name (for instance "PNG/5"), loaded once and
// kept for the run; a double-resolution variant is used on dense screens.
const QPixmap &embeddedPicture(const QString &name, qreal devicePixelRatio = 1.0);

// Applies the layout's font, text colour and background settings, which the
// Designer file stores as "fontSpec" ("Family|pixels|bold italic"),
// "textColor" and "backColor" on each widget, and "autoDropDown" on a combo box,
// to root and every widget beneath it. The fonts of fontsLater and of the
// widgets beneath them are left to applyLayoutFonts: a face costs fontconfig
// a millisecond or so to find, which a widget out of sight need not pay yet.
void applyLayoutSettings(QWidget *root, const QWidgetList &fontsLater = {});
void applyLayoutFonts(const QWidgetList &roots);

// Position of a control in its parent's client area.
QPoint clientPos(const QWidget *w);
void setClientLeft(QWidget *w, int left);
void setClientTop(QWidget *w, int top);

// Sets the background colour of an edit field, whether enabled or not.
void setFieldColor(QWidget *w, const QColor &color);
