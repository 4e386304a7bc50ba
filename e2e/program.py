# SPDX-FileCopyrightText: 2026-2027 Tivrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program, started with a HOME of its own, and what a pupil sees of it.

Positions are those of the window layout, relative to the client area of the
play area (GroupBox1) or of the panel that holds the component; the play
area itself is found on the screen by its dark green against the window's
light violet, so nothing depends on where the window or its menu bar lie.
"""

import os
import shutil
import subprocess
import tempfile
import time

from xharness import Desk, Failure, near, pause, spawn, stop_process

VIOLET = (249, 174, 255)
LAVENDER = (221, 221, 255)
END_GREEN = (48, 170, 0)
COVER_CLOSED = (226, 255, 0)
CARD_FACE = (255, 252, 252)
WHITE = (255, 255, 255)
PALE_GREEN = (221, 255, 221)

DATA_SUBDIR = os.path.join("Apps_Tivrel", "Eleves", "ZEKO1")

# The play area's client area starts this far inside the group box's frame.
CLIENT_OFFSET = (4, 3)
GROUPBOX_SIZE = (812, 635)

# Panels, in the play area's client coordinates.
ENTREE = (-3, -3)
FINI = (198, -1)
PANEL1 = (302, 467)
PANEL2 = (505, 494)

# Components: (left, top, width, height) in their parent's client area.
EDIT2 = (48, 150, 292, 35)          # in Entree
COMBOBOX1 = (43, 317, 296, 21)      # in Entree: the player chooser
BUTTON5 = (133, 202, 119, 30)       # in Entree: "Inscrire"
BITBTN1 = (95, 405, 183, 149)       # in Entree: "Jouer"
LISTBOX1 = (387, 15, 415, 608)      # in Entree
COMMENCER = (282, 329, 240, 128)
LABEL3 = (291, 358, 140, 75)        # "NON"
LABEL2 = (467, 358, 33, 75)         # the right sum
EDIT1 = (39, 7, 124, 61)            # in Panel1
GAUGE = (96, 9, 184, 90)            # in Panel2
BITBTN2 = (54, 80, 273, 110)        # in Fini: "Continuer"
BITBTN3 = (105, 360, 187, 48)       # in Fini: "Autre joueur"
BITBTN4 = (105, 486, 187, 37)       # in Fini: "Quitter"
LABEL4_TOP = 248                    # in Fini: the verdict

# Two-card layout: the cards and their covers.
CARD_TOP = 109
CARD_LEFTS = (64, 500)
# A place on the card table between the two cards, away from every cover.
NEUTRAL = (403, 230)

# The menu bar's first menu and its items, in order.
FICHIER = 0
FICHIER_ITEMS = ("Niveau précédent", "Changer de joueur", "Affichage", "Quitter")

# Dots as on a die, at these offsets inside a card face.
DOT_OFFSETS = [(x, y) for y in (60, 120, 180) for x in (60, 120, 180)]
DIE_FACES = {
    0: set(),
    1: {(120, 120)},
    2: {(60, 60), (180, 180)},
    3: {(60, 60), (120, 120), (180, 180)},
    4: {(60, 60), (180, 60), (60, 180), (180, 180)},
    5: {(60, 60), (180, 60), (60, 180), (180, 180), (120, 120)},
}
# Inside a cover's frame, away from every dot.
COVER_PROBES = [(32, 32), (120, 90), (90, 210), (208, 150)]


def short_date(day):
    return f"{day.day}-{day.month}-{day.year % 100:02d}"


def frame_green(r, g, b):
    """One of the greens of the play area's frame: dark green, shaded or lit."""
    return r < 8 and b < 8 and 16 <= g <= 128


def is_black(r, g, b):
    return r < 50 and g < 50 and b < 50


def dark_text(r, g, b):
    return max(r, g, b) < 90


def main_window(windows):
    """The largest of the program's windows, found as Connection.windows() gives
    them: (id, x, y, width, height), or None."""
    if not windows:
        return None
    wid, (x, y, w, h, _) = max(windows.items(), key=lambda item: item[1][2] * item[1][3])
    return wid, x, y, w, h


def play_area_corner(shot, window):
    """Top left corner of the group box in the window at (x, y, width, height):
    the first of its frame's greens after violet; None while it is not drawn."""
    wx, wy, ww, wh = window
    for y in range(max(wy, 0), min(wy + wh, shot.height)):
        previous = None
        for x in range(max(wx, 0), min(wx + ww // 2, shot.width)):
            colour = shot.rgb(x, y)
            if previous is not None and near(previous, VIOLET) and frame_green(*colour):
                # The frame must go on down and to the right, not be a speck.
                if (frame_green(*shot.rgb(x, y + 100))
                        and near(shot.rgb(x + GROUPBOX_SIZE[0], y + 10), VIOLET)
                        and not near(shot.rgb(x + GROUPBOX_SIZE[0] - 2, y + 10), VIOLET)):
                    return (x, y)
            previous = colour
    return None


class Placement:
    """Where the window's components lie on the screen, from origin: the top
    left corner of the play area's client area on the screen."""

    def __init__(self, origin=None):
        self.origin = origin

    def at(self, x, y):
        """Screen point of a point of the play area's client area."""
        return self.origin[0] + x, self.origin[1] + y

    def rect(self, left, top, width, height, parent=(0, 0)):
        x, y = self.at(parent[0] + left, parent[1] + top)
        return x, y, width, height

    def centre(self, component, parent=(0, 0)):
        left, top, width, height = component
        return self.at(parent[0] + left + width // 2, parent[1] + top + height // 2)

    def card_point(self, card, dx, dy):
        return self.at(CARD_LEFTS[card] + dx, CARD_TOP + dy)


class Program(Placement):
    """One run of the program with a throwaway HOME."""

    def __init__(self, executable, scenario_dir, desk: Desk):
        self.executable = executable
        self.scenario_dir = scenario_dir
        self.desk = desk
        self.root = tempfile.mkdtemp(prefix="calcul-mental-e2e-")
        self.home = os.path.join(self.root, "home")
        self.runtime = os.path.join(self.root, "runtime")
        os.makedirs(self.home)
        os.makedirs(self.runtime, mode=0o700)
        self.log_path = os.path.join(self.root, "program.log")
        self.proc = None
        self.window = None
        super().__init__()

    def environment(self):
        """The program's environment: its own HOME on the suite's display."""
        env = {
            "HOME": self.home,
            "DISPLAY": self.desk.display,
            "XDG_RUNTIME_DIR": self.runtime,
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "LANG": "C.UTF-8",
            "QT_QPA_PLATFORM": "xcb",
        }
        if "LD_LIBRARY_PATH" in os.environ:
            env["LD_LIBRARY_PATH"] = os.environ["LD_LIBRARY_PATH"]
        return env

    def launch(self, argv):
        with open(self.log_path, "ab") as log:
            self.proc = spawn(argv, env=self.environment(), cwd=self.root,
                              stdin=subprocess.DEVNULL, stdout=log, stderr=log)

    def start(self):
        self.launch([self.executable])
        self.find_window()
        return self

    def wait_exit(self, what, timeout=10.0):
        deadline = time.monotonic() + timeout
        while self.proc.poll() is None:
            if time.monotonic() > deadline:
                raise Failure(f"the program was still running {timeout:.0f} s after {what}")
            pause(0.05)
        return self.proc.returncode

    def finish(self, keep_evidence):
        """Stop the program if it still runs; keep its log and files on failure."""
        if self.proc is not None:
            stop_process(self.proc)
        if keep_evidence:
            os.makedirs(self.scenario_dir, exist_ok=True)
            if os.path.exists(self.log_path):
                shutil.copy(self.log_path, os.path.join(self.scenario_dir, "program.log"))
            if os.path.isdir(self.data_dir):
                shutil.copytree(self.data_dir, os.path.join(self.scenario_dir, "pupils"),
                                dirs_exist_ok=True)
        shutil.rmtree(self.root, ignore_errors=True)

    @property
    def data_dir(self):
        return os.path.join(self.home, DATA_SUBDIR)

    def pupil_file(self, name):
        return os.path.join(self.data_dir, name)

    def read_pupil_file(self, name):
        with open(self.pupil_file(name), "rb") as f:
            return f.read()

    def write_pupil_file(self, name, content):
        """Put a file in the pupils' directory, as a teacher or a copy would."""
        os.makedirs(self.data_dir, exist_ok=True)
        with open(self.pupil_file(name), "wb") as f:
            f.write(content)

    def block_recording(self):
        """A regular file where the lock directory goes: every recording fails."""
        lock_dir = self.pupil_file(".verrous")
        shutil.rmtree(lock_dir, ignore_errors=True)
        with open(lock_dir, "wb"):
            pass

    def unblock_recording(self):
        os.remove(self.pupil_file(".verrous"))

    def wait_for_file(self, what, name, predicate, timeout=10.0):
        deadline = time.monotonic() + timeout
        content = None
        while True:
            if os.path.isfile(self.pupil_file(name)):
                content = self.read_pupil_file(name)
                if predicate(content):
                    return content
            if time.monotonic() > deadline:
                raise Failure(f"after {timeout:.0f} s still waiting for {what}; "
                              f"the file holds {content!r}")
            pause(0.05)

    def main_window(self):
        """The largest visible window of the program: (id, x, y, width, height)."""
        return main_window(self.desk.windows("calcul-mental"))

    def find_window(self, timeout=20.0):
        deadline = time.monotonic() + timeout
        while True:
            if self.proc.poll() is not None:
                raise Failure(f"the program ended at start with status {self.proc.returncode}")
            window = self.main_window()
            if window and window[3] > 800:
                self.window = window
                break
            if time.monotonic() > deadline:
                raise Failure(f"no window of the program showed within {timeout:.0f} s")
            pause(0.1)
        _, (left, top) = self.desk.wait_for("the play area drawn inside the window",
                                            self.locate_play_area, timeout=timeout)
        self.origin = (left + CLIENT_OFFSET[0], top + CLIENT_OFFSET[1])

    def locate_play_area(self, shot):
        return play_area_corner(shot, self.window[1:])

    def entry_screen_shown(self, shot):
        probes = [(20, 250), (360, 300), (200, 370), (60, 560)]
        return all(near(shot.rgb(*self.at(ENTREE[0] + x, ENTREE[1] + y)), LAVENDER)
                   for x, y in probes)

    def end_panel_shown(self, shot):
        probes = [(20, 30), (380, 30), (20, 600), (380, 600), (200, 440)]
        return all(near(shot.rgb(*self.at(FINI[0] + x, FINI[1] + y)), END_GREEN)
                   for x, y in probes)

    def start_picture_area(self):
        """Where the start picture lies, below the covers and above the line naming the pupil."""
        left, _, width, _ = COMMENCER
        return self.rect(left + 8, CARD_TOP + 244, width - 16, 72)

    def commencer_shown(self, shot):
        x, y, w, h = self.start_picture_area()
        return shot.count(x, y, w, h, lambda r, g, b: (r, g, b) != WHITE) > 0.6 * w * h

    def table_clear_below_cards(self, shot):
        """Only the white card table shows where the start picture was."""
        x, y, w, h = self.start_picture_area()
        return shot.count(x, y, w, h, lambda r, g, b: (r, g, b) != WHITE) < 0.02 * w * h

    def cover_state(self, shot, card):
        """'closed', 'open', or None while neither is clear."""
        colours = [shot.rgb(*self.card_point(card, dx, dy)) for dx, dy in COVER_PROBES]
        if all(near(c, COVER_CLOSED, 6) for c in colours):
            return "closed"
        if all(near(c, CARD_FACE, 6) for c in colours):
            return "open"
        return None

    def covers(self, shot):
        return tuple(self.cover_state(shot, card) for card in range(len(CARD_LEFTS)))

    def card_value(self, shot, card):
        """The number of dots of a card seen through its open cover, or None."""
        if self.cover_state(shot, card) != "open":
            return None
        dots = set()
        for dx, dy in DOT_OFFSETS:
            colour = shot.rgb(*self.card_point(card, dx, dy))
            if is_black(*colour):
                dots.add((dx, dy))
            elif not near(colour, CARD_FACE, 6):
                return None
        for value, face in DIE_FACES.items():
            if dots == face:
                return value
        raise Failure(f"card {card + 1} shows dots at {sorted(dots)}, which is no die face")

    def gauge_digits(self, shot):
        """The black pixels of the points written on the gauge."""
        x, y, w, h = self.rect(GAUGE[0] + 3, GAUGE[1] + 3, GAUGE[2] - 6, GAUGE[3] - 6,
                               parent=PANEL2)
        return frozenset((px - x, py - y) for px, py, r, g, b in shot.points(x, y, w, h)
                         if is_black(r, g, b))

    def gauge_bar_top_filled(self, shot):
        """The lime bar reaches the top of the gauge: the series' time is over."""
        x, y, w, h = self.rect(GAUGE[0] + 10, GAUGE[1] + 4, 30, 4, parent=PANEL2)
        lime = shot.count(x, y, w, h, lambda r, g, b: near((r, g, b), (0, 255, 0), 10))
        return lime > 0.9 * w * h

    def gauge_shown(self, shot):
        x, y, w, h = self.rect(*GAUGE, parent=PANEL2)
        purple_or_lime = shot.count(x, y, w, h, lambda r, g, b: near((r, g, b), (170, 16, 170), 10)
                                    or near((r, g, b), (0, 255, 0), 10))
        return purple_or_lime > 0.6 * w * h

    def non_shown(self, shot):
        x, y, w, h = self.rect(*LABEL3)
        return shot.count(x, y, w, h, lambda r, g, b: r > 200 and g < 60 and b < 60) > 150

    def right_sum_shown(self, shot):
        x, y, w, h = self.rect(LABEL2[0], LABEL2[1], 70, LABEL2[3])
        return shot.count(x, y, w, h, lambda r, g, b: r < 60 and g > 200 and b < 60) > 60

    def answer_field_inside(self):
        return self.rect(EDIT1[0] + 6, EDIT1[1] + 6, EDIT1[2] - 12, EDIT1[3] - 12, parent=PANEL1)

    def answer_field(self, shot):
        """(background, holds text) of the answer field."""
        x, y, w, h = self.answer_field_inside()
        background = shot.rgb(x + 2, y + 2)
        return background, len(self.answer_text(shot)) > 30

    def answer_text(self, shot):
        """The blue pixels of the text in the answer field, relative to the field.

        The text is centred in a fixed font, so the same text always gives the
        same pixels and two different texts give different ones.
        """
        x, y, w, h = self.answer_field_inside()
        return frozenset((px - x, py - y) for px, py, r, g, b in shot.points(x, y, w, h)
                         if b > 150 and r < 120 and g < 120)

    def caret_shown(self, shot):
        """Whether the caret shows in the answer field.

        The caret inverts what lies under it: on the white field it is a thin
        black line, which nothing else in the field is.
        """
        x, y, w, h = self.answer_field_inside()
        return shot.count(x, y, w, h, is_black) >= 10

    def title(self):
        """The main window's title, as the desktop shows it."""
        return self.desk.x().window_name(self.window[0])

    def frame_widths(self, shot):
        """The group box's frame seen on each side: (left, top, right, bottom) pixels.

        Counted from the box's edges at the middle of each side, as long as
        the pixels are the frame's greens.
        """
        left, top = self.origin[0] - CLIENT_OFFSET[0], self.origin[1] - CLIENT_OFFSET[1]
        width, height = GROUPBOX_SIZE

        def count(x, y, dx, dy):
            n = 0
            while n < 20 and frame_green(*shot.rgb(x + n * dx, y + n * dy)):
                n += 1
            return n

        return (count(left, top + height // 2, 1, 0), count(left + width // 2, top, 0, 1),
                count(left + width - 1, top + height // 2, -1, 0),
                count(left + width // 2, top + height - 1, 0, -1))

    def play_screen_ready(self, shot):
        """The play screen waits for a click on the start picture."""
        return self.commencer_shown(shot) and not self.entry_screen_shown(shot)

    def next_problem_shown(self, shot):
        background, has_text = self.answer_field(shot)
        return (self.covers(shot) == ("closed", "closed") and not has_text
                and near(background, WHITE, 3) and not self.non_shown(shot))

    def text_lines(self, shot, x, y, w, h, predicate):
        """Lines of text in a rectangle: [(top, bottom, left, right)].

        Rows with text form a line; a gap of one or two rows, such as the one
        between a letter and its descender or its accent, does not end it.
        """
        bands = []
        for row in range(y, y + h):
            xs = [px for px, _, r, g, b in shot.points(x, row, w, 1) if predicate(r, g, b)]
            if not xs:
                continue
            if bands and row - bands[-1][1] <= 3:
                top, _, left, right = bands[-1]
                bands[-1] = (top, row, min(left, min(xs)), max(right, max(xs)))
            else:
                bands.append((row, row, min(xs), max(xs)))
        return bands

    def list_lines(self, shot):
        x, y, w, h = self.rect(LISTBOX1[0] + 3, LISTBOX1[1] + 3, LISTBOX1[2] - 20, 200,
                               parent=ENTREE)
        # Thin strokes of the list's small font are grey rather than black.
        return self.text_lines(shot, x, y, w, h, lambda r, g, b: max(r, g, b) < 180)

    def jouer_enabled(self, shot):
        """The caption "Jouer" is written in black only while the button works."""
        x, y, w, h = self.rect(BITBTN1[0] + 6, BITBTN1[1] + 6, BITBTN1[2] - 12, BITBTN1[3] - 12,
                               parent=ENTREE)
        return shot.count(x, y, w, h, is_black) > 300

    def verdict_lines(self, shot):
        x, y, w, h = self.rect(6, LABEL4_TOP - 4, 400, 110, parent=FINI)
        maroon = lambda r, g, b: 90 < r < 190 and g < 40 and b < 40  # noqa: E731
        return self.text_lines(shot, x, y, w, h, maroon)

    def click(self, point):
        self.desk.click(*point)

    def rest_pointer(self):
        """Put the pointer on the card table, away from every cover."""
        self.desk.move(*self.at(*NEUTRAL))

    def message_box(self, what, timeout=10.0):
        """Wait for a message box of the program: (window id, (x, y, width, height))."""
        main_id = self.window[0]
        deadline = time.monotonic() + timeout
        while True:
            boxes = [(wid, geo[:4]) for wid, geo in self.desk.windows("calcul-mental").items()
                     if wid != main_id and not geo[4]]
            if boxes:
                return boxes[0]
            if time.monotonic() > deadline:
                self.desk.shot()  # the screenshot kept with the failure
                raise Failure(f"after {timeout:.0f} s still waiting for {what}")
            pause(0.1)

    def answer_message_box(self, what, go_on=True, timeout=10.0):
        """Wait for a message box, then press its default button ("OK", or
        "Continuer" in the error report), or else the other one ("Quitter le
        programme")."""
        box, (bx, by, bw, bh) = self.message_box(what, timeout)
        # A box is mapped before Qt has drawn it, and a key sent then may be
        # lost on a loaded machine: wait until its text and buttons are drawn.
        self.desk.wait_for(f"{what} drawn",
                           lambda s: s.count(bx, by, bw, bh, dark_text) > 50)
        # The keys go to the window under the pointer: its text, away from the buttons.
        self.desk.move(bx + bw // 2, by + bh // 4)
        if go_on:
            self.desk.key("Return")  # "Continuer" is the default button
        else:
            # The one other button of the box, reached from the default one.
            self.desk.key("Tab")
            self.desk.key("space")
        deadline = time.monotonic() + 10
        while box in self.desk.windows("calcul-mental"):
            if time.monotonic() > deadline:
                raise Failure("the error report stayed open after it was answered")
            if self.proc.poll() is not None:
                break
            pause(0.1)

    def choose_next_pupil(self):
        """In the player chooser, the next pupil of the list (the first at start)."""
        self.click(self.centre(COMBOBOX1, parent=ENTREE))
        self.desk.key("Down")

    def register(self, name):
        self.desk.double_click(*self.centre(EDIT2, parent=ENTREE))
        self.desk.type(name)
        self.click(self.centre(BUTTON5, parent=ENTREE))

    def peek(self, card):
        """Point at a cover, read the card it opens on, point away: the card's value."""
        self.desk.move(*self.card_point(card, 120, 120))
        _, value = self.desk.wait_for(
            f"cover {card + 1} to open under the pointer",
            lambda shot: (self.card_value(shot, card),) if self.cover_state(shot, card) == "open"
            else None)
        self.rest_pointer()
        self.desk.wait_for(f"cover {card + 1} to close when the pointer left it",
                           lambda shot: self.cover_state(shot, card) == "closed")
        if value[0] is None:
            raise Failure(f"card {card + 1} could not be read under its open cover")
        return value[0]

    def answer(self, text):
        """Type an answer, see it in the field, confirm it with Return: the time of Return."""
        self.desk.type(text)
        self.desk.wait_for(f"the typed answer {text!r} in the answer field",
                           lambda shot: self.answer_field(shot)[1])
        confirmed = time.monotonic()
        self.desk.key("Return")
        return confirmed

    def score_a_point(self):
        """Peek at both cards, answer their sum, see the gauge's points change: the cards."""
        before = self.gauge_digits(self.desk.shot())
        cards = (self.peek(0), self.peek(1))
        self.answer(str(sum(cards)))
        self.desk.wait_for("the points on the gauge to change after a right answer "
                           "with two peeks",
                           lambda shot: digits_differ(before, self.gauge_digits(shot))
                           or self.judged_wrong(shot, sum(cards)))
        self.desk.wait_for("the next problem after a right answer", self.next_problem_shown)
        return cards

    def judged_wrong(self, shot, answer):
        """Fail at once when a right answer brings "NON"."""
        if self.non_shown(shot):
            raise Failure(f"the right answer {answer} was judged wrong")
        return False

    def choose_from_menu(self, menu_index, items, item):
        """Click the menu_index-th title of the menu bar, then the item of its menu."""
        item_index, item_count = items.index(item), len(items)
        _, wx, wy, ww, _ = self.window
        bar_height = self.origin[1] - CLIENT_OFFSET[1] - 25 - wy

        def titles(shot):
            found = []
            current = None
            for x in range(wx, wx + ww):
                has_text = shot.count(x, wy + 2, 1, bar_height - 4, dark_text) > 0
                if has_text and current is None:
                    current = [x, x]
                elif has_text:
                    current[1] = x
                elif current is not None and x - current[1] > 6:
                    found.append(current)
                    current = None
            return found

        _, shown = self.desk.wait_for(
            f"the menu bar's title number {menu_index + 1}",
            lambda s: (lambda found: found if len(found) > menu_index else None)(titles(s)),
            seen=lambda s: f"the menu bar shows {len(titles(s))} titles")
        title = shown[menu_index]
        before = set(self.desk.windows("calcul-mental"))
        self.click(((title[0] + title[1]) // 2, wy + bar_height // 2))
        deadline = time.monotonic() + 10.0
        while True:
            popups = {wid: geo for wid, geo in self.desk.windows("calcul-mental").items()
                      if wid not in before and geo[4]}
            if popups:
                break
            if time.monotonic() > deadline:
                raise Failure("no menu opened under the menu bar's title")
            pause(0.05)
        px, py, pw, ph, _ = next(iter(popups.values()))
        shot, rows = self.desk.wait_for(
            f"the menu's {item_count} items {items}",
            lambda s: (lambda bands: bands if len(bands) == item_count else None)(
                self.text_lines(s, px + 4, py + 2, pw - 24, ph - 4, dark_text)))
        top, bottom, left, right = rows[item_index]
        self.click(((left + right) // 2, (top + bottom) // 2))


def digits_differ(before, after):
    """Whether the number written on the gauge changed, not just its edges."""
    changed = len(before ^ after)
    return changed > 0.25 * max(len(before), len(after), 1)
