# SPDX-FileCopyrightText: 2026-2027 Tivrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""Answers typed on the keyboards pupils have: the top row of a French AZERTY
and of a US QWERTY keyboard, and the numeric keypad; and the other roads into
the answer field: a dead key before a digit types the digit, any other dead
key, pastes and the context menu put nothing.

Keys are pressed by keycode, as a finger presses a physical key, so what a
key types depends only on the layout the X server holds, as on a pupil's
machine. Typing by character instead (Desk.type) would pick whatever key
gives that character, with whatever modifier it needs, whatever the layout.
A layout belongs to the whole X server, so each of these scenarios runs on
a server of its own.
"""

import re
import time
from dataclasses import dataclass

from program import (BITBTN1, EDIT1, EDIT2, ENTREE, FICHIER, FICHIER_ITEMS, PANEL1, WHITE,
                     dark_text, digits_differ, near)
from scenarios import (check, pupil_file_content, register_and_play, scenario, start_series,
                       stays)
from xharness import Failure, pause

# The top row's digit keys, from "1" to "0", by their XKB names.
TOP_ROW = [f"AE{n:02d}" for n in range(1, 11)]
TOP_ROW_DIGITS = [str((n + 1) % 10) for n in range(10)]
AZERTY_TOP_ROW = ["ampersand", "eacute", "quotedbl", "apostrophe", "parenleft",
                  "minus", "egrave", "underscore", "ccedilla", "agrave"]
US_SHIFTED_TOP_ROW = ["exclam", "at", "numbersign", "dollar", "percent",
                      "asciicircum", "ampersand", "asterisk", "parenleft", "parenright"]
KEYPAD = [f"KP{d}" for d in range(10)]
# With Num Lock off the keypad's digit keys move the cursor instead.
KEYPAD_MOVES = {"KP7": "KP_Home", "KP8": "KP_Up", "KP1": "KP_End", "KP5": "KP_Begin"}
KEYPAD_SIGNS = {"KPDV": "KP_Divide", "KPMU": "KP_Multiply", "KPSU": "KP_Subtract",
                "KPAD": "KP_Add"}


@dataclass(frozen=True)
class Key:
    name: str       # the physical key, as XKB names it
    shift: bool
    label: str      # what the key types, for the messages


class Keyboard:
    """The X server's keyboard under one layout, pressed key by key.

    The layout lasts only because the suite's Xvfb runs with -noreset: a
    server that resets when its last client leaves, as setxkbmap does,
    goes back to its default layout at once.
    """

    def __init__(self, desk, layout):
        self.desk = desk
        self.layout = layout
        done = desk.run("setxkbmap", layout)
        if done.returncode != 0:
            raise Failure(f"setxkbmap {layout} failed: {done.stderr.decode().strip()}")
        done = desk.run("xkbcomp", "-xkb", desk.display, "-")
        if done.returncode != 0:
            raise Failure(f"xkbcomp could not read the keymap: {done.stderr.decode().strip()}")
        keymap = done.stdout.decode()
        self.keycodes = {name: int(code) for name, code
                         in re.findall(r"^\s*<(\w+)>\s*=\s*(\d+);", keymap, re.M)}
        # Group 1's keysyms of each key, by shift level.
        self.levels = {}
        for name, body in re.findall(r"\bkey\s+<(\w+)>\s*\{(.*?)\};", keymap, re.S):
            found = re.search(r"(?:symbols\[Group1\]\s*=\s*|^\s*)\[([^\]]*)\]", body)
            if found:
                self.levels[name] = [s.strip() for s in found.group(1).split(",")]

    def expect(self, names, level, keysyms):
        """Fail unless these keys give these keysyms at that shift level."""
        given = [self.keysym(name, level) for name in names]
        if given != list(keysyms):
            raise Failure(f"under the layout {self.layout!r} the keys {names} give {given} "
                          f"at level {level + 1}, not {list(keysyms)}")

    def keysym(self, name, level):
        levels = self.levels.get(name, [])
        return levels[level] if level < len(levels) else None

    def key(self, name, shift=False, level=None):
        """A key to press, with Shift or not; level says what it types, for the messages.

        Num Lock, for one, moves the keypad's keys to their second level
        without Shift.
        """
        if name not in self.keycodes:
            raise Failure(f"the keymap of the layout {self.layout!r} has no key <{name}>")
        typed = self.keysym(name, (1 if shift else 0) if level is None else level)
        return Key(name, shift, f"{'Shift+' if shift else ''}<{name}> ({typed or 'nothing'})")

    def press(self, *keys):
        """Press and release the keys in order, in one go: the events arrive in that order."""
        shift = self.keycodes["LFSH"]
        for key in keys:
            self.desk.press(([shift] if key.shift else []) + [self.keycodes[key.name]])

    def num_lock(self):
        return self.desk.indicator("Num Lock")

    def set_num_lock(self, on):
        """Press Num Lock if needed and see its light take the wanted state."""
        if self.num_lock() != on:
            self.press(self.key("NMLK"))
        deadline = time.monotonic() + 5
        while self.num_lock() != on:
            if time.monotonic() > deadline:
                raise Failure(f"the Num Lock light stays {'off' if on else 'on'} "
                              "after its key was pressed")
            pause(0.05)


def text_shown(program, shot):
    """The pixels of the text in the answer field, or None while it shows none.

    A full stop alone is a few pixels only; the empty field has none.
    """
    pixels = program.answer_text(shot)
    return pixels if len(pixels) >= 4 else None


def field_empty(program, shot):
    background, _ = program.answer_field(shot)
    return near(background, WHITE, 3) and not program.answer_text(shot)


def problem_untouched(program, shot):
    """The problem still waits for its answer: closed covers, no "NON", empty white field."""
    return (program.covers(shot) == ("closed", "closed") and not program.non_shown(shot)
            and field_empty(program, shot))


def message_boxes(program):
    """The program's windows beside its main window, such as a message box."""
    return [wid for wid, geo in program.desk.windows("calcul-mental").items()
            if wid != program.window[0] and not geo[4]]


def typed_alone(program, keyboard, typed):
    """Each key typed alone in the empty field is taken, then erased with Backspace.

    typed maps what a key must type to the key; the result maps it to the
    pixels it showed in the field.
    """
    desk = program.desk
    backspace = keyboard.key("BKSP")
    shapes = {}
    for text, key in typed.items():
        keyboard.press(key)
        _, shapes[text] = desk.wait_for(f"{text!r}, typed with {key.label}, in the answer field",
                                        lambda shot: text_shown(program, shot))
        keyboard.press(backspace)
        desk.wait_for(f"the answer field empty again after Backspace, once {text!r} was erased",
                      lambda shot: field_empty(program, shot))
    alike = [(a, b) for a in shapes for b in shapes if a < b and shapes[a] == shapes[b]]
    check(not alike, f"these keys showed the same text in the answer field: {alike}")
    return shapes


def dropped(program, keyboard, keys, confirm, then, then_shape):
    """Keys the field must ignore leave it white and empty; confirming then does nothing.

    The key typed afterwards (then) must show alone in the field: it comes
    after the others, so they were all handled by then and left nothing.
    """
    desk = program.desk
    labels = ", ".join(key.label for key in keys)
    keyboard.press(*keys, confirm)
    stays(desk, f"a white and empty answer field under closed covers after {labels}, "
                f"then {confirm.label}", lambda s: problem_untouched(program, s), 1.0)
    check(not message_boxes(program),
          f"a message box came after {labels}, then {confirm.label} on the empty field")
    keyboard.press(then)
    shot, shape = desk.wait_for(f"{then.label} in the answer field after {labels}",
                                lambda s: text_shown(program, s))
    check(shape == then_shape,
          f"after {labels}, the field shows more than what {then.label} typed")
    check(program.covers(shot) == ("closed", "closed") and not program.non_shown(shot),
          f"{confirm.label} on the empty field opened the covers or showed \"NON\"")
    keyboard.press(keyboard.key("BKSP"))
    desk.wait_for("the answer field empty again after Backspace",
                  lambda s: field_empty(program, s))


def score_with(ctx, program, keyboard, digit_keys, shapes, confirm):
    """Peek at both cards, type their sum with these keys, confirm: the gauge's points rise."""
    desk = program.desk
    before = program.gauge_digits(desk.shot())
    cards = (program.peek(0), program.peek(1))
    answer = str(sum(cards))
    keys = [digit_keys[digit] for digit in answer]
    keyboard.press(*keys)
    labels = ", ".join(key.label for key in keys)
    _, shape = desk.wait_for(f"the answer {answer}, typed with {labels}, in the answer field",
                             lambda s: text_shown(program, s))
    if len(answer) == 1:
        check(shape == shapes[answer],
              f"the answer {answer} typed with {labels} does not look as it did alone")
    keyboard.press(confirm)
    desk.wait_for(f"the points on the gauge to rise after the right answer {answer} "
                  f"confirmed with {confirm.label}",
                  lambda s: digits_differ(before, program.gauge_digits(s))
                  or program.judged_wrong(s, answer))
    desk.wait_for("the next problem after a right answer", program.next_problem_shown)
    ctx.note(f"cards {cards}: {labels}, then {confirm.label}, earned a point")


@scenario("digits from the shifted top row of a French AZERTY keyboard", own_display=True)
def azerty_top_row(ctx):
    keyboard = Keyboard(ctx.desk, "fr")
    keyboard.expect(TOP_ROW, 0, AZERTY_TOP_ROW)
    keyboard.expect(TOP_ROW, 1, TOP_ROW_DIGITS)
    program = ctx.start_program()
    register_and_play(program, "Zoé")
    start_series(program)
    digit_keys = {digit: keyboard.key(name, shift=True)
                  for name, digit in zip(TOP_ROW, TOP_ROW_DIGITS)}
    shapes = typed_alone(program, keyboard, digit_keys)
    symbols_and_letters = ([keyboard.key(name) for name in TOP_ROW]
                           + [keyboard.key(name) for name in ("AD01", "AD02", "AC01", "SPCE")])
    dropped(program, keyboard, symbols_and_letters, keyboard.key("RTRN"),
            digit_keys["7"], shapes["7"])
    score_with(ctx, program, keyboard, digit_keys, shapes, keyboard.key("RTRN"))


@scenario("digits from the top row of a US QWERTY keyboard", own_display=True)
def us_top_row(ctx):
    keyboard = Keyboard(ctx.desk, "us")
    keyboard.expect(TOP_ROW, 0, TOP_ROW_DIGITS)
    keyboard.expect(TOP_ROW, 1, US_SHIFTED_TOP_ROW)
    program = ctx.start_program()
    register_and_play(program, "Sam")
    start_series(program)
    digit_keys = {digit: keyboard.key(name) for name, digit in zip(TOP_ROW, TOP_ROW_DIGITS)}
    shapes = typed_alone(program, keyboard, digit_keys)
    signs_and_letters = ([keyboard.key(name, shift=True) for name in TOP_ROW]
                         + [keyboard.key(name) for name in ("AD01", "AC01", "AB01", "AE11",
                                                            "SPCE")])
    dropped(program, keyboard, signs_and_letters, keyboard.key("RTRN"),
            digit_keys["4"], shapes["4"])
    score_with(ctx, program, keyboard, digit_keys, shapes, keyboard.key("RTRN"))


@scenario("digits from the numeric keypad, confirmed with its Enter key", own_display=True)
def numeric_keypad(ctx):
    keyboard = Keyboard(ctx.desk, "fr")
    keyboard.expect(KEYPAD, 1, [f"KP_{d}" for d in range(10)])
    keyboard.expect(list(KEYPAD_MOVES), 0, KEYPAD_MOVES.values())
    keyboard.expect(list(KEYPAD_SIGNS), 0, KEYPAD_SIGNS.values())
    keyboard.expect(["KPDL"], 1, ["KP_Decimal"])
    keyboard.expect(["KPEN"], 0, ["KP_Enter"])
    keyboard.set_num_lock(False)
    program = ctx.start_program()
    register_and_play(program, "Lina")
    start_series(program)
    # Num Lock off: the digit keys move the cursor in the empty field.
    moves = [keyboard.key(name) for name in KEYPAD_MOVES]
    keyboard.press(*moves)
    stays(program.desk, "a white and empty answer field after "
                        + ", ".join(key.label for key in moves) + " with Num Lock off",
          lambda s: problem_untouched(program, s), 1.0)
    keyboard.set_num_lock(True)
    keypad = {str(d): keyboard.key(name, level=1) for d, name in enumerate(KEYPAD)}
    decimal_point = keyboard.key("KPDL", level=1)
    shapes = typed_alone(program, keyboard, {**keypad, ".": decimal_point})
    signs = [keyboard.key(name) for name in KEYPAD_SIGNS]
    enter = keyboard.key("KPEN")
    dropped(program, keyboard, signs, enter, keypad["2"], shapes["2"])
    score_with(ctx, program, keyboard, keypad, shapes, enter)


def other_windows(program):
    """The program's windows beside its main window: message boxes and menus."""
    return [wid for wid in program.desk.windows("calcul-mental") if wid != program.window[0]]


def new_player_text(program, shot):
    """The dark pixels of the text in the new-player field."""
    x, y, w, h = program.rect(*EDIT2, parent=ENTREE)
    return shot.count(x + 3, y + 3, w - 6, h - 6, dark_text)


@scenario("dead keys of a French keyboard put a digit's own digit in the answer field, "
          "pastes and the context menu nothing", own_display=True)
def azerty_dead_keys_and_pastes(ctx):
    keyboard = Keyboard(ctx.desk, "fr")
    keyboard.expect(["AD11"], 0, ["dead_circumflex"])
    keyboard.expect(["AD11"], 1, ["dead_diaeresis"])
    program = ctx.start_program()
    desk = program.desk
    desk.wait_for("the entry screen", program.entry_screen_shown)
    program.register("42")
    program.wait_for_file("42's file", "42", lambda content: content == pupil_file_content(1))
    # The name stays in the new-player field: selected, it is what a middle
    # click pastes; copied, the clipboard's text.
    desk.click(*program.centre(EDIT2, parent=ENTREE))
    desk.key("ctrl+a")
    desk.key("ctrl+c")
    desk.wait_for("the enabled button \"Jouer\"", program.jouer_enabled)
    program.click(program.centre(BITBTN1, parent=ENTREE))
    desk.wait_for("the play screen with the start picture", program.play_screen_ready)
    start_series(program)

    two, five = keyboard.key("AE02", shift=True), keyboard.key("AE05", shift=True)
    shapes = typed_alone(program, keyboard, {"2": two, "5": five})
    circumflex, diaeresis = keyboard.key("AD11"), keyboard.key("AD11", shift=True)
    field = program.centre(EDIT1, parent=PANEL1)
    roads = [
        (f"{circumflex.label}, then e", lambda: keyboard.press(circumflex, keyboard.key("AD03"))),
        (f"{circumflex.label}, then space",
         lambda: keyboard.press(circumflex, keyboard.key("SPCE"))),
        (f"{diaeresis.label}, then i", lambda: keyboard.press(diaeresis, keyboard.key("AD08"))),
        ("Ctrl+V", lambda: desk.key("ctrl+v")),
        ("Shift+Insert", lambda: desk.key("shift+Insert")),
        ("a middle click on the field",
         lambda: desk.click(*field, button=2)),
        ("a right click on the field",
         lambda: desk.click(*field, button=3)),
    ]
    for what, act in roads:
        act()
        stays(desk, f"a white and empty answer field under closed covers after {what}",
              lambda s: problem_untouched(program, s), 0.8)
        check(not other_windows(program), f"a menu or a message box opened after {what}")
    # A dead key pressed by mistake before a digit composes "²" or "⁵": the
    # field takes the digit alone, as its key types it.
    for digit, key in (("2", two), ("5", five)):
        keyboard.press(circumflex, key)
        _, shape = desk.wait_for(f"{digit} in the answer field after {circumflex.label}, "
                                 f"then {key.label}", lambda s: text_shown(program, s))
        check(shape == shapes[digit], f"after {circumflex.label}, then {key.label}, the field "
                                      f"shows other than the {digit} its key types")
        keyboard.press(keyboard.key("BKSP"))
        desk.wait_for("the answer field empty again after Backspace",
                      lambda s: field_empty(program, s))
    # Typed keys still reach the field, and only they.
    keyboard.press(two)
    shot, shape = desk.wait_for("2 typed after all those", lambda s: text_shown(program, s))
    check(shape == shapes["2"], "after all those, the field shows more than the 2 typed")

    # The same pastes reach the new-player field: the roads above were open.
    program.choose_from_menu(FICHIER, FICHIER_ITEMS, "Changer de joueur")
    desk.wait_for("the entry screen", program.entry_screen_shown)
    for what, paste in [("Ctrl+V", lambda: desk.key("ctrl+v")),
                        ("a middle click",
                         lambda: desk.click(*program.centre(EDIT2, parent=ENTREE), button=2))]:
        desk.double_click(*program.centre(EDIT2, parent=ENTREE))
        desk.wait_for("the new-player field emptied by a double click",
                      lambda s: new_player_text(program, s) == 0)
        paste()
        desk.wait_for(f"\"42\" pasted with {what} into the new-player field",
                      lambda s: new_player_text(program, s) > 20)
