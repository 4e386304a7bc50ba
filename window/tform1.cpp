// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/tform1.h"

#include "engine/rules.h"
#include "players/home.h"
#include "players/store.h"
#include "window/dropdown.h"
#include "window/widgets.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>

bool reportFailure(TForm1 *form, Dialogs *dialogs, const std::function<void(int)> &terminate,
                   const QString &message)
{
    if (dialogs->reportError(form, message))
        return true;
    terminate(1);
    return false;
}

TForm1::TForm1(GameState &state, Services services, QWidget *parent)
    : QMainWindow(parent), g(state), services(std::move(services))
{
    registerEmbeddedResources();
    ui.setupUi(this);
    setWindowFlag(Qt::FramelessWindowHint);
    // The play area lies under the entry panel until a series starts: its
    // captions get their faces when the panel first leaves it, not before
    // the entry screen is drawn.
    for (QWidget *w :
         ui.Entree->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w != ui.Entree)
            facesLater.append(w);
    applyLayoutSettings(this, facesLater);
    // A pupil's file can hold thousands of lines: one line height for all
    // spares laying out every item.
    ui.ListBox1->setUniformItemSizes(true);
    // The scroll bar paints all of its area: said so, a change of its range
    // repaints it alone rather than every widget beneath.
    ui.ListBox1->verticalScrollBar()->setAutoFillBackground(true);
    // Every text typed in the chooser is loaded as typed: a completion
    // would load another pupil than the one whose name is being typed.
    ui.ComboBox1->setCompleter(nullptr);
    // On Linux a screen reader takes a combo box's text for its name: the
    // typing part says what the chooser is for.
    ui.ComboBox1->lineEdit()->setAccessibleName(ui.ComboBox1->accessibleName());
    ui.ComboBox1->lineEdit()->setAccessibleDescription(ui.ComboBox1->accessibleDescription());
    // A pupil who clicks "Jouer" or passes the pointer or the wheel over the
    // chooser keeps the name they typed.
    chooseOnlyDeliberately(ui.ComboBox1, ui.BitBtn1);
    // The prompt reads from its first letter, whatever the font's width.
    ui.Edit2->setCursorPosition(0);
    // Only the key filter puts text into the answer field: no drops, no
    // menu with "Paste" (pastes and composed text are refused in eventFilter).
    ui.Edit1->setAcceptDrops(false);
    ui.Edit1->setContextMenuPolicy(Qt::PreventContextMenu);

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    // The series clock must not drift: 100 ticks are 100 seconds.
    Timer2->setTimerType(Qt::PreciseTimer);
    Timer3 = new QTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(250);
    Timer3->setTimerType(Qt::PreciseTimer);

    wireEvents();
    setWidth(871);
    setHeight(685);
    move(245, 58);
    FormCreate(this);
}

TForm1::~TForm1()
{
    // Tearing the chooser down changes its text; no pupil is to be loaded
    // into a window that is going away.
    ui.ComboBox1->blockSignals(true);
}

void TForm1::wireEvents()
{
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(Timer2); });
    connect(Timer3, &QTimer::timeout, this, [this] { Timer3Timer(Timer3); });

    connect(ui.Image3, &TImage::mouseEntered, this, [this] { Image3MouseEnter(ui.Image3); });
    connect(ui.Image3, &TImage::mouseLeft, this, [this] { Image3MouseLeave(ui.Image3); });
    connect(ui.Image4, &TImage::mouseEntered, this, [this] { Image4MouseEnter(ui.Image4); });
    connect(ui.Image4, &TImage::mouseLeft, this, [this] { Image4MouseLeave(ui.Image4); });
    connect(ui.Image7, &TImage::mouseEntered, this, [this] { Image7MouseEnter(ui.Image7); });
    connect(ui.Image7, &TImage::mouseLeft, this, [this] { Image7MouseLeave(ui.Image7); });
    connect(ui.Commencer, &TImage::clicked, this, [this] { CommencerClick(ui.Commencer); });

    connect(ui.BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(ui.BitBtn1); });
    connect(ui.BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(ui.BitBtn2); });
    connect(ui.BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(ui.BitBtn3); });
    connect(ui.BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(ui.BitBtn4); });
    connect(ui.BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(ui.BitBtn5); });
    connect(ui.Button5, &QPushButton::clicked, this, [this] { Button5Click(ui.Button5); });

    connect(ui.MenuItem5, &QAction::triggered, this, [this] { MenuItem5Click(ui.MenuItem5); });
    connect(ui.MenuItem6, &QAction::triggered, this, [this] { MenuItem6Click(ui.MenuItem6); });
    connect(ui.MenuItem9, &QAction::triggered, this, [this] { MenuItem9Click(ui.MenuItem9); });
    connect(ui.MenuItem8, &QAction::triggered, this, [this] { MenuItem8Click(ui.MenuItem8); });
    connect(ui.MenuItem4, &QAction::triggered, this, [this] { MenuItem4Click(ui.MenuItem4); });
    connect(ui.MenuItem2, &QAction::triggered, this, [this] { MenuItem2Click(ui.MenuItem2); });

    connect(ui.ComboBox1, &QComboBox::editTextChanged, this,
            [this] { ComboBox1Change(ui.ComboBox1); });
    ui.Edit1->installEventFilter(this);
    ui.Edit2->installEventFilter(this);
    ui.Entree->installEventFilter(this);
}

namespace {
// The roads by which text reaches an edit field without a key press:
// pasting (by keys or the middle button) and dropping.
bool bypassesKeyFilter(QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::ContextMenu:
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton;
    case QEvent::KeyPress:
        return static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste);
    default:
        return false;
    }
}
} // namespace

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui.Entree && event->type() == QEvent::HideToParent && !facesLater.isEmpty())
        applyLayoutFonts(std::exchange(facesLater, {}));
    if (watched == ui.Edit2 && event->type() == QEvent::MouseButtonDblClick) {
        Edit2DblClick(ui.Edit2);
        return true;
    }
    if (watched != ui.Edit1)
        return QMainWindow::eventFilter(watched, event);
    if (event->type() == QEvent::InputMethod) {
        // A dead key pressed by mistake before a digit composes "\u2075": the
        // digit is typed as its own key, through the key filter. Any other
        // composed text, such as a dead key and a letter, is refused.
        const QChar digit = composedDigit(static_cast<QInputMethodEvent *>(event)->commitString());
        if (!digit.isNull()) {
            QKeyEvent typed(QEvent::KeyPress, Qt::Key_0 + digit.digitValue(), Qt::NoModifier,
                            digit);
            QCoreApplication::sendEvent(ui.Edit1, &typed);
        }
        return true;
    }
    if (bypassesKeyFilter(event))
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;

    // The answer field sees typed characters first, as a key-press handler
    // that may drop them; editing and navigation keys go straight through.
    const auto *keyEvent = static_cast<QKeyEvent *>(event);
    QChar key;
    if (keyEvent->key() == Qt::Key_Backspace)
        key = QChar(8);
    else if (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter)
        key = QChar(13);
    else if (!keyEvent->text().isEmpty() && keyEvent->text()[0].isPrint() &&
             !(keyEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        key = keyEvent->text()[0];
    else
        return false;
    Edit1KeyPress(ui.Edit1, key);
    return key.isNull() || key == QChar(13);
}

int TForm1::Width() const
{
    return width();
}

int TForm1::Height() const
{
    const QMenuBar *bar = menuBar();
    return height() - (bar->isNativeMenuBar() ? 0 : bar->sizeHint().height());
}

void TForm1::setWidth(int w)
{
    resize(w, height());
}

void TForm1::setHeight(int h)
{
    const QMenuBar *bar = menuBar();
    resize(width(), h + (bar->isNativeMenuBar() ? 0 : bar->sizeHint().height()));
}

void TForm1::setTop(int top)
{
    move(x(), top);
}

void TForm1::setLeft(int left)
{
    move(left, y());
}

QString TForm1::dataDirectory() const
{
    return players::dataDirectory(services.home());
}

QString TForm1::whoPlaysWhere() const
{
    return QStringLiteral(" Tu es ") + g.joueur + QStringLiteral(" et tu joues au niveau ") +
           QString::number(g.niveau) + QStringLiteral(".");
}

void TForm1::FormCreate(QObject *)
{
    // A failure of the list is reported; the window is made all the same.
    handle([&] { Toutdebut(); });
    handle([&] {
        services.randomize();
        g.joueur = QStringLiteral("null");
        g.topNormal = Top() + 20;
        g.leftNormal = Left();
        g.widthNormal = Width();
        g.heightNormal = Height();
        ui.Label5->setCaption(QStringLiteral("Nombre de niveaux disponibles : %1.\n\r"
                                             "Passage au niveau suivant : %2 points minimum.")
                                  .arg(levelCount)
                                  .arg(levelUpPoints));
    });
}

void TForm1::FormClose(QObject *)
{
    handle([&] { recordSeries(leaveSeries(Leaving::Closing)); });
}

void TForm1::closeEvent(QCloseEvent *event)
{
    FormClose(this);
    // A series that could not be recorded keeps the window open when the
    // user goes on from the error report: once the cause is mended (room
    // made on the disk), leaving again records it. "Quitter le programme"
    // has ended the program all the same.
    if (recording.owes())
        event->ignore();
    else
        event->accept();
}
