# SPDX-FileCopyrightText: 2026-2027 Tivrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a pupil does with the program, and what they must see.

Each scenario starts the program with an empty HOME of its own. The two that
play a whole 100-second series run on X servers of their own, at the same
time as the others, so that the suite waits for those 100 seconds only once;
so do the keyboard layout scenarios (keyboards.py).
"""

import datetime
import os
import time

from program import (BITBTN1, BITBTN2, BITBTN3, BITBTN4, COMMENCER, ENTREE, FICHIER, FICHIER_ITEMS, FINI,
                     PALE_GREEN, WHITE, dark_text, digits_differ, near, short_date)
from xharness import Failure, pause

HEADER = "Ton niveau :\n{level}\nTes résultats :\n"
SERIES_SECONDS = 100
# The cards of the problems that level 1 can draw.
LEVEL_ONE_PROBLEMS = {(1, 0), (1, 1), (0, 1), (2, 0), (0, 2), (2, 1), (1, 2)}

SCENARIOS = []


def scenario(title, own_display=False):
    def register(function):
        SCENARIOS.append((function.__name__, title, function, own_display))
        return function
    return register


def check(condition, message):
    if not condition:
        raise Failure(message)


def pupil_file_content(level, *result_lines):
    return (HEADER.format(level=level) + "".join(line + "\n" for line in result_lines)).encode()


def result_lines(days, level, points):
    """The result line as the program writes it, for each day the series may have ended on."""
    return [f"{short_date(day)} -> Niveau {level} : {points} points." for day in sorted(days)]


def expect_file(program, name, level, days, level_played, points):
    """The pupil's file holds the level and, last, the series' result line."""
    allowed = {pupil_file_content(level, line) for line in result_lines(days, level_played, points)}
    return program.wait_for_file(
        f"{name}'s file to hold level {level} and the line of {points} points at level "
        f"{level_played}", name, lambda content: content in allowed)


def expect_detail(program, name, days, level, points):
    """The pupil's detail file holds the series: each problem right, after two peeks at least."""
    path = os.path.join(program.data_dir, ".detail", name)
    check(os.path.isfile(path), f"no detail file at {path}")
    with open(path, "rb") as f:
        lines = f.read().decode().split("\n")
    check(lines[0] == "calcul-mental détail 1" and len(lines) == 3 and lines[2] == "",
          f"the detail file holds {lines!r}")
    fields = lines[1].split(" ")
    check(fields[0] in {day.isoformat() for day in days} and fields[1] == str(level),
          f"the detail's series begins {fields[:2]}")
    problems = [tuple(int(v) for v in field.split(":")) for field in fields[2:]]
    check(len(problems) == points, f"the detail holds {len(problems)} problems, not {points}")
    for numero, peeks, right, ms in problems:
        check(1 <= numero and peeks >= 2 and right == 1 and 0 < ms < SERIES_SECONDS * 1000,
              f"the detail holds the problem {numero}:{peeks}:{right}:{ms}")


def stays(desk, what, predicate, seconds):
    """The screen keeps showing what it should for a while."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        check(predicate(desk.shot()), f"{what} did not last")
        pause(0.1)


def register_and_play(program, name):
    """From the entry screen: register a pupil, then "Jouer": the start picture shows."""
    desk = program.desk
    desk.wait_for("the entry screen", program.entry_screen_shown)
    program.register(name)
    program.wait_for_file(f"{name}'s file", name, lambda content: content == pupil_file_content(1))
    desk.wait_for("the enabled button \"Jouer\"", program.jouer_enabled)
    program.click(program.centre(BITBTN1, parent=ENTREE))
    shot, _ = desk.wait_for("the play screen with the start picture and the gauge's 0 points",
                            lambda s: program.play_screen_ready(s) and gauge_ready(program, s))
    return shot


def gauge_ready(program, shot):
    """The gauge is drawn with its points: what a later look at its points compares to."""
    return program.gauge_shown(shot) and bool(program.gauge_digits(shot))


def start_series(program):
    """Click the start picture: the first problem comes under closed covers."""
    desk = program.desk
    started = time.monotonic()
    program.click(program.centre(COMMENCER))
    program.rest_pointer()
    desk.wait_for("the first problem under closed covers",
                  lambda s: program.next_problem_shown(s) and program.table_clear_below_cards(s))
    return started


def end_of_series(ctx, program, started):
    """Wait for the message of the series' end, close it, see the end panel."""
    desk = program.desk
    main_id = program.window[0]
    deadline = started + SERIES_SECONDS + 30
    while True:
        boxes = {wid: geo for wid, geo in desk.windows("calcul-mental").items()
                 if wid != main_id and not geo[4]}
        if boxes:
            break
        if time.monotonic() > deadline:
            desk.shot()  # the screenshot kept with the failure
            raise Failure(f"no message box {SERIES_SECONDS + 30} s after the series started")
        pause(0.2)
    elapsed = time.monotonic() - started
    box_id, (bx, by, bw, bh, _) = next(iter(boxes.items()))
    check(elapsed >= SERIES_SECONDS - 0.5,
          f"the series ended after {elapsed:.1f} s, before its {SERIES_SECONDS} seconds")
    # The box is mapped before Qt paints its text.
    shot, _ = desk.wait_for("the text of the message box at the end of the series",
                            lambda s: s.count(bx, by, bw, bh, dark_text) > 50)
    ctx.keep(shot, "end-message")
    desk.wait_for("the gauge's time bar full when the series ends", program.gauge_bar_top_filled)
    ctx.note(f"message box after {elapsed:.1f} s")
    desk.move(bx + bw // 2, by + bh // 3)
    desk.key("Return")
    deadline = time.monotonic() + 10
    while box_id in desk.windows("calcul-mental"):
        if time.monotonic() > deadline:
            raise Failure("the message box stayed open after Return")
        pause(0.1)

    return desk.wait_for("the end panel with its two-line verdict", two_line_verdict(program))


def two_line_verdict(program):
    """What to wait for: the end panel with its verdict's two lines."""
    def verdict(shot):
        lines = program.verdict_lines(shot) if program.end_panel_shown(shot) else []
        return lines if len(lines) == 2 else None
    return verdict


def series_whose_recording_fails(ctx, name):
    """Register a pupil and play a series of one point whose recording fails at its end;
    the error report is answered "Continuer". The program and the days the series ran on."""
    program = ctx.start_program()
    register_and_play(program, name)
    days = {datetime.date.today()}
    started = start_series(program)
    program.score_a_point()
    program.block_recording()
    program.answer_message_box("the message of the series' end", timeout=SERIES_SECONDS + 30)
    check(time.monotonic() - started >= SERIES_SECONDS - 0.5, "the series ended early")
    program.answer_message_box("the error report of the failed recording", go_on=True)
    return program, days


def expect_title(program, title, timeout=5.0):
    """The window's title becomes this one, within the bound."""
    deadline = time.monotonic() + timeout
    while (shown := program.title()) != title:
        if time.monotonic() > deadline:
            raise Failure(f"the window's title is {shown!r}, not {title!r}")
        pause(0.05)


def caret_blinks(program, seconds=3.0):
    """The caret of the focused, empty answer field shows and hides in turn."""
    seen = set()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and len(seen) < 2:
        seen.add(program.caret_shown(program.desk.shot()))
        pause(0.1)
    check(True in seen, "no caret showed in the focused answer field")
    check(False in seen, f"the answer field's caret showed for {seconds:.0f} s without blinking")


def verdict_is_level_up(lines):
    """"Bravo !" is much shorter than the line under it; "Pas assez de points." is not."""
    first, second = ((right - left) for _, _, left, right in lines)
    if first < 0.6 * second:
        return True
    if first > 0.75 * second:
        return False
    raise Failure(f"the verdict's lines are {first} and {second} pixels wide: neither verdict")


def open_cards(program, shot):
    """The values of both cards while both show under open covers, else None:
    also while a card is caught half drawn, its dots no die face yet."""
    try:
        cards = (program.card_value(shot, 0), program.card_value(shot, 1))
    except Failure:
        return None
    return None if None in cards else cards


@scenario("first start on an empty HOME")
def first_start(ctx):
    program = ctx.start_program()
    desk = program.desk
    shot, _ = desk.wait_for("the entry screen", program.entry_screen_shown)
    check(os.path.isdir(program.data_dir), "the pupils' directory was not created at start")
    check(os.listdir(program.data_dir) == [],
          f"the new pupils' directory is not empty: {os.listdir(program.data_dir)}")
    check(program.list_lines(shot) == [], "the pupil's file list is not empty at first start")
    check(not program.jouer_enabled(shot), "\"Jouer\" looks enabled before any pupil is chosen")
    expect_title(program, "Vortasse.")
    # The entry panel reaches past the client area's corner; the group box
    # clips it, and its frame shows the same on every side.
    frame = program.frame_widths(shot)
    check(frame == (4, 3, 4, 4), f"the play area's frame shows {frame} pixels (left, top, right, "
                                 "bottom), not (4, 3, 4, 4)")
    ctx.keep(shot, "entry-screen")
    program.click(program.centre(BITBTN1, parent=ENTREE))
    stays(desk, "the entry screen after a click on the disabled \"Jouer\"",
          lambda s: program.entry_screen_shown(s) and not program.jouer_enabled(s), 1.5)


@scenario("registering Léa, then Jouer and Commencer")
def registering_and_starting(ctx):
    program = ctx.start_program()
    desk = program.desk
    desk.wait_for("the entry screen", program.entry_screen_shown)
    program.register("Léa")
    content = program.wait_for_file("Léa's file", "Léa", lambda content: True)
    check(content == pupil_file_content(1),
          f"Léa's new file holds {content!r}, not the three lines of a new pupil")
    # Beside Léa's file, only the lock directory that writing it made.
    entries = sorted(os.listdir(program.data_dir))
    check(entries == [".verrous", "Léa"], f"the pupils' directory holds {entries}")
    desk.wait_for("the three lines of Léa's file in the list",
                  lambda s: len(program.list_lines(s)) == 3,
                  seen=lambda s: f"the list shows {len(program.list_lines(s))} lines")
    desk.wait_for("\"Jouer\" enabled after the registration", program.jouer_enabled)
    expect_title(program, " Calcul mental additions de base. Tu es Léa et tu joues au niveau 1.")
    program.click(program.centre(BITBTN1, parent=ENTREE))
    desk.wait_for("the play screen with the start picture", program.play_screen_ready)
    expect_title(program, " Trouver le résultat d'une somme. Tu es Léa et tu joues au niveau 1.")
    _, cards = desk.wait_for("the cards under the open covers before the first problem",
                             lambda s: open_cards(program, s))
    check(cards == (5, 4), f"before the first problem the open covers show {cards}, not (5, 4)")
    desk.wait_for("the gauge with its 0 points", lambda s: gauge_ready(program, s))
    start_series(program)
    caret_blinks(program)


@scenario("peeking, and the point lost after three peeks")
def peeking_and_points(ctx):
    program = ctx.start_program()
    desk = program.desk
    register_and_play(program, "Théo")
    start_series(program)
    zero = program.gauge_digits(desk.shot())
    # Two peeks, one at each card: the right answer earns the point.
    total = program.peek(0) + program.peek(1)
    program.answer(str(total))
    desk.wait_for("the points on the gauge to change after a right answer with two peeks",
                  lambda s: digits_differ(zero, program.gauge_digits(s))
                  or program.judged_wrong(s, total))
    desk.wait_for("the next problem", program.next_problem_shown)
    one = program.gauge_digits(desk.shot())
    # Three peeks: the answer is right, but earns nothing.
    first = program.peek(0)
    total = first + program.peek(1)
    check(program.peek(0) == first, "the first card changed between two peeks")
    program.answer(str(total))

    shot, _ = desk.wait_for("the next problem after a right answer with three peeks",
                            lambda s: not program.judged_wrong(s, total)
                            and program.next_problem_shown(s))
    check(not digits_differ(one, program.gauge_digits(shot)),
          "the points on the gauge changed after a right answer with three peeks")


@scenario("a wrong answer: NON, the right sum, then the next problem")
def wrong_answer(ctx):
    program = ctx.start_program()
    desk = program.desk
    register_and_play(program, "Inès")
    start_series(program)
    cards = (program.peek(0), program.peek(1))
    wrong = sum(cards) + 1
    answered = program.answer(str(wrong))

    def verdict(shot):
        background, has_text = program.answer_field(shot)
        return (program.non_shown(shot) and program.right_sum_shown(shot)
                and open_cards(program, shot) and near(background, PALE_GREEN, 4) and has_text)

    def field(shot):
        background, has_text = program.answer_field(shot)
        return f"the answer field is {background}, with text: {has_text}"

    shot, _ = desk.wait_for("\"NON\" and the right sum beside the open cards, the answer in "
                            "the pale green field", verdict, seen=field)
    ctx.keep(shot, "verdict")
    seen = open_cards(program, shot)
    check(seen == cards, f"the open covers show the cards {seen}, not the problem's {cards}")
    shot, _ = desk.wait_for("the next problem after the pause", program.next_problem_shown)
    waited = shot.taken - answered
    check(waited >= 2.4, f"the next problem came {waited:.1f} s after a wrong answer, "
                         "before the pause of 2.8 s")
    check(not program.right_sum_shown(shot), "the right sum stays on the next problem")
    background, _ = program.answer_field(shot)
    check(near(background, WHITE, 3), f"the answer field stays {background} on the next problem")
    ctx.note(f"next problem {waited:.1f} s after the wrong answer")


@scenario("a full series of 100 seconds aiming at ten points, then Continuer", own_display=True)
def full_series(ctx):
    program = ctx.start_program()
    desk = program.desk
    shot = register_and_play(program, "Maëlle")
    zero = program.gauge_digits(shot)
    days = {datetime.date.today()}
    started = start_series(program)
    problems = []
    while len(problems) < 10 and time.monotonic() - started < SERIES_SECONDS - 25:
        cards = program.score_a_point()
        check(cards in LEVEL_ONE_PROBLEMS, f"level 1 showed the cards {cards}")
        check(cards not in problems[-4:],
              f"the cards {cards} came again within five problems: {problems[-4:]}")
        problems.append(cards)
    points = len(problems)
    check(points >= 1, "no point could be scored during the series")
    if points < 10:
        ctx.note(f"only {points} points within the series on this machine")
    shot, lines = end_of_series(ctx, program, started)
    ctx.keep(shot, "end-panel")
    days.add(datetime.date.today())
    level_up = points >= 10
    check(verdict_is_level_up(lines) == level_up,
          f"the verdict after {points} points does not say "
          + ("\"Bravo !\"" if level_up else "\"Pas assez de points.\""))
    expect_file(program, "Maëlle", 2 if level_up else 1, days, 1, points)
    expect_detail(program, "Maëlle", days, 1, points)
    program.click(program.centre(BITBTN2, parent=FINI))
    desk.wait_for("the play screen with the start picture after \"Continuer\"",
                  lambda s: program.commencer_shown(s) and not program.end_panel_shown(s))
    desk.wait_for("the gauge's 0 points for the next series",
                  lambda s: not digits_differ(zero, program.gauge_digits(s)))


@scenario("a series without points, then Autre joueur", own_display=True)
def other_player(ctx):
    program = ctx.start_program()
    desk = program.desk
    register_and_play(program, "Noé")
    started = start_series(program)
    cards = (program.peek(0), program.peek(1))
    program.answer(str(sum(cards) + 2))
    desk.wait_for("\"NON\" after a wrong answer", program.non_shown)
    shot, lines = end_of_series(ctx, program, started)
    check(not verdict_is_level_up(lines), "the verdict of a series without points is \"Bravo !\"")
    check(program.read_pupil_file("Noé") == pupil_file_content(1),
          f"a series without points changed the file: {program.read_pupil_file('Noé')!r}")
    program.click(program.centre(BITBTN3, parent=FINI))
    desk.wait_for("the entry screen after \"Autre joueur\"", program.entry_screen_shown)
    shot, _ = desk.wait_for("the 3 lines of Noé's file in the entry screen's list",
                            lambda s: len(program.list_lines(s)) == 3,
                            seen=lambda s: f"the list shows {len(program.list_lines(s))} lines")
    check(not program.jouer_enabled(shot),
          "\"Jouer\" is enabled although nothing was recorded or chosen since the last series")


@scenario("menu Fichier > Quitter during a series with a point")
def menu_quit(ctx):
    program = ctx.start_program()
    register_and_play(program, "Chloé")
    days = {datetime.date.today()}
    start_series(program)
    program.score_a_point()
    program.choose_from_menu(FICHIER, FICHIER_ITEMS, "Quitter")
    status = program.wait_exit("\"Quitter\" in the menu")
    days.add(datetime.date.today())
    check(status == 0, f"the program ended with status {status}")
    expect_file(program, "Chloé", 1, days, 1, 1)


@scenario("closing the window during a series with two points")
def closing_the_window(ctx):
    program = ctx.start_program()
    register_and_play(program, "Noël")
    days = {datetime.date.today()}
    start_series(program)
    program.score_a_point()
    program.score_a_point()
    program.desk.ask_to_close(program.window[0])
    status = program.wait_exit("the request to close the window")
    days.add(datetime.date.today())
    check(status == 0, f"the program ended with status {status}")
    expect_file(program, "Noël", 1, days, 1, 2)


@scenario("a series whose recording failed is written later for its own pupil",
          own_display=True)
def unrecorded_series_keeps_its_pupil(ctx):
    program, days = series_whose_recording_fails(ctx, "Léa")
    desk = program.desk
    desk.wait_for("the end panel", program.end_panel_shown)
    program.click(program.centre(BITBTN3, parent=FINI))
    desk.wait_for("the entry screen after \"Autre joueur\"", program.entry_screen_shown)
    program.unblock_recording()
    # Another pupil is chosen before the series is recorded.
    program.register("Tom")
    program.wait_for_file("Tom's file", "Tom", lambda content: content == pupil_file_content(1))
    desk.wait_for("the enabled button \"Jouer\" for Tom", program.jouer_enabled)
    program.choose_from_menu(FICHIER, FICHIER_ITEMS, "Quitter")
    status = program.wait_exit("\"Quitter\" in the menu")
    days.add(datetime.date.today())
    check(status == 0, f"the program ended with status {status}")
    tom = program.read_pupil_file("Tom")
    check(tom == pupil_file_content(1), f"Léa's series went into Tom's file: {tom!r}")
    expect_file(program, "Léa", 1, days, 1, 1)


@scenario("a series whose recording failed stays owed through the end panel's buttons",
          own_display=True)
def owed_series_survives_the_end_panel(ctx):
    program, days = series_whose_recording_fails(ctx, "Inès")
    desk = program.desk
    shot, lines = desk.wait_for("the end panel with its two-line verdict",
                                two_line_verdict(program))
    ctx.keep(shot, "end-panel-after-failed-recording")
    check(not verdict_is_level_up(lines), "the verdict of a series of one point is \"Bravo !\"")
    # "Quitter" on the end panel tries the owed series again and asks.
    program.click(program.centre(BITBTN4, parent=FINI))
    program.answer_message_box("the error report of \"Quitter\" with a series owed", go_on=True)
    stays(desk, "the end panel after \"Continuer\" in the error report",
          lambda s: program.proc.poll() is None and program.end_panel_shown(s), 1.5)
    # A new series keeps the owed one, which the next recording writes.
    program.click(program.centre(BITBTN2, parent=FINI))
    desk.wait_for("the play screen with the start picture", program.play_screen_ready)
    program.unblock_recording()
    program.choose_from_menu(FICHIER, FICHIER_ITEMS, "Quitter")
    status = program.wait_exit("\"Quitter\" in the menu")
    days.add(datetime.date.today())
    check(status == 0, f"the program ended with status {status}")
    expect_file(program, "Inès", 1, days, 1, 1)


@scenario("a pupil whose file does not load is not played, and the file is kept")
def unloadable_file_not_played(ctx):
    program = ctx.start_program()
    desk = program.desk
    max_file = b"Ton niveau :\n3 \nTes r\xc3\xa9sultats :\n"
    program.write_pupil_file("Max", max_file)
    desk.wait_for("the entry screen", program.entry_screen_shown)
    # Registering lists the pupils again, Max with them, and loads Léa.
    program.register("Léa")
    program.wait_for_file("Léa's file", "Léa", lambda content: content == pupil_file_content(1))
    desk.wait_for("the enabled button \"Jouer\" for Léa", program.jouer_enabled)
    program.choose_next_pupil()
    program.answer_message_box("the error report of Max's level line", go_on=True)
    # Where the box was, the screen is painted again some time after it closes.
    shot, _ = desk.wait_for("the entry screen after the error report, \"Jouer\" still enabled",
                            lambda s: program.entry_screen_shown(s) and program.jouer_enabled(s))
    check(program.list_lines(shot) == [], "the list shows lines of a file that did not load")
    program.click(program.centre(BITBTN1, parent=ENTREE))
    stays(desk, "the entry screen after a click on \"Jouer\" for Max",
          lambda s: program.entry_screen_shown(s) and not program.play_screen_ready(s), 1.5)
    program.desk.ask_to_close(program.window[0])
    status = program.wait_exit("the request to close the window")
    check(status == 0, f"the program ended with status {status}")
    kept = program.read_pupil_file("Max")
    check(kept == max_file, f"Max's file was rewritten: {kept!r}")


def close_with_failing_recording(ctx, name):
    """A series with a point, then a request to close the window that cannot record it."""
    program = ctx.start_program()
    register_and_play(program, name)
    start_series(program)
    program.score_a_point()
    program.block_recording()
    program.desk.ask_to_close(program.window[0])
    return program


@scenario("closing the window when its recording fails: Continuer keeps it open")
def closing_when_recording_fails_goes_on(ctx):
    days = {datetime.date.today()}
    program = close_with_failing_recording(ctx, "Zoé")
    program.answer_message_box("the error report of the failed recording", go_on=True)
    stays(program.desk, "the window after \"Continuer\"",
          lambda s: program.proc.poll() is None and program.main_window() is not None, 1.5)
    # Room is made; leaving again records the series.
    program.unblock_recording()
    program.desk.ask_to_close(program.window[0])
    status = program.wait_exit("the second request to close the window")
    days.add(datetime.date.today())
    check(status == 0, f"the program ended with status {status}")
    expect_file(program, "Zoé", 1, days, 1, 1)


@scenario("closing the window when its recording fails: Quitter le programme ends it")
def closing_when_recording_fails_quits(ctx):
    program = close_with_failing_recording(ctx, "Hugo")
    program.answer_message_box("the error report of the failed recording", go_on=False)
    status = program.wait_exit("\"Quitter le programme\" in the error report")
    check(status == 1, f"the program ended with status {status}, not 1")
    kept = program.read_pupil_file("Hugo")
    check(kept == pupil_file_content(1), f"the file changed: {kept!r}")
