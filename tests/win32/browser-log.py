#!/usr/bin/env python3
"""Reads the stand-in browser's call log (tests/win32/browser) for the browser-path dialog
tests and checks what the module's host did with one control:

  browser-log.py LOG order N      the host's calls in the order a host must make them, the
                                  control sized to the host window, closed and freed once
  browser-log.py LOG quick N MS   the document was loaded within MS of the blank page
  browser-log.py LOG stalled N    a page that never completed: the host asked for the
                                  document for about 10 s, loaded nothing, closed the control

Prints what is wrong (and the control's calls) and exits 1; prints nothing on success.
"""
import re
import sys

# The steps of a host that shows a document, each after the one before it.
SHOWN = [
    r"create$",
    r"IOleObject\.SetClientSite\(site\) -> S_OK$",
    r"IPersistStreamInit\.InitNew -> S_OK$",
    r"IOleObject\.DoVerb\(-5, message=none, site=client site, index=0, parent=VokHtmlClassName, ",
    r"site\.CanInPlaceActivate -> S_OK$",
    r"site\.GetWindowContext -> S_OK, frame=yes, document=none, .* window VokHtmlClassName, accelerators 0$",
    r"IOleObject\.DoVerb\(-1, message=none, site=client site, index=0, parent=VokHtmlClassName, ",
    r"IOleObject\.DoVerb\(-4, message=none, site=client site, index=0, parent=VokHtmlClassName, ",
    r"IWebBrowser2\.put_Offline\(true\) -> S_OK$",
    r"IConnectionPoint\.Advise\(sink=yes\) -> S_OK",
    r"IWebBrowser2\.Navigate\(about:blank\)$",
    r"event BeforeNavigate2\(about:blank\) -> allowed$",
    r"navigation to about:blank completed$",
    r"IWebBrowser2\.get_Document -> S_OK, the document$",
    r"document\.InitNew -> S_OK$",
    r"document\.Load\(stream\) -> S_OK",
    r"IConnectionPoint\.Unadvise\(\d+\) -> S_OK$",
    r"IOleObject\.Close\(nosave\) -> S_OK$",
    # The host still holds its own reference to the site: the control's was the other one.
    r"IOleObject\.SetClientSite\(none\) -> S_OK, the earlier site released to 1$",
    r"IOleInPlaceObject\.UIDeactivate -> S_OK$",
    r"IOleInPlaceObject\.InPlaceDeactivate -> S_OK",
    r"Release -> 0$",
    r"control freed: sinks still advised 0, site released, in place no$",
]
# A page that never completes: the same, less the document.
STALLED = [s for s in SHOWN if not s.startswith(("navigation to", r"IWebBrowser2\.get_Document", "document"))]


def calls_of(log, control):
    """(ms, call) of one control, in order."""
    calls = []
    with open(log, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = re.match(r"(\d+) #(\d+) (.*)$", line.rstrip("\r\n"))
            if m and int(m.group(2)) == control:
                calls.append((int(m.group(1)), m.group(3)))
    return calls


def in_order(calls, steps):
    """The steps missing or out of order; each must come after the one before it."""
    problems, at = [], 0
    for step in steps:
        found = next((i for i in range(at, len(calls)) if re.match(step, calls[i][1])), None)
        if found is None:
            earlier = any(re.match(step, c) for _, c in calls[:at])
            problems.append(f"{'out of order' if earlier else 'missing'}: /{step}/")
        else:
            at = found + 1
    return problems


def first(calls, pattern):
    return next(((ms, c) for ms, c in calls if re.match(pattern, c)), None)


def sizes(calls):
    """The control's area from the site and from the host's resize, and the host's own."""
    problems = []
    context = first(calls, r"site\.GetWindowContext -> S_OK")
    rects = first(calls, r"IOleInPlaceObject\.SetObjectRects")
    if rects is None:
        return ["the control was never sized (no SetObjectRects)"]
    m = re.match(r".*position=(\S+), clip=(\S+)\) -> S_OK, host area (\S+)$", rects[1])
    position, clip, host = m.groups() if m else (None, None, None)
    if not m or position != host or clip != host:
        problems.append(f"the control is not sized to the host window: {rects[1]}")
    elif host.startswith("0,0,0,") or host.endswith(",0"):
        problems.append(f"the host window is empty: {rects[1]}")
    if context is not None and f"position={host}," not in context[1]:
        problems.append(f"activated with another area than the host's {host}: {context[1]}")
    activated = first(calls, r"IOleObject\.DoVerb\(-5")
    closed = first(calls, r"IOleObject\.Close")
    if activated and closed and not (activated[0] <= rects[0] <= closed[0]):
        problems.append("sized outside its activation")
    return problems


def check_order(calls, steps):
    problems = in_order(calls, steps)
    if calls and calls[-1][1] != steps[-1].rstrip("$").replace("\\", ""):
        problems.append(f"calls after the control was freed: {calls[-1][1]}")
    freed = sum(1 for _, c in calls if c == "Release -> 0")
    if freed != 1:
        problems.append(f"the control's count reached 0 {freed} times")
    return problems + sizes(calls)


def main():
    log, check, control = sys.argv[1], sys.argv[2], int(sys.argv[3])
    calls = calls_of(log, control)
    problems = [] if calls else [f"no calls of control {control}"]
    if calls and check == "order":
        problems += check_order(calls, SHOWN)
    elif calls and check == "quick":
        navigate = first(calls, r"IWebBrowser2\.Navigate\(about:blank\)$")
        load = first(calls, r"document\.Load\(stream\) -> S_OK")
        if navigate is None or load is None:
            problems.append("no blank page or no document loaded")
        elif load[0] - navigate[0] > int(sys.argv[4]):
            problems.append(f"the document was loaded {load[0] - navigate[0]} ms after the blank page")
    elif calls and check == "stalled":
        problems += check_order(calls, STALLED)
        asked = [ms for ms, c in calls if c.startswith("IWebBrowser2.get_Document")]
        waited = asked[-1] - asked[0] if asked else 0
        if not 9500 <= waited <= 13000:
            problems.append(f"the host asked for the document for {waited} ms, not about 10 s")
        if any(c.startswith(("document.", "IWebBrowser2.get_Document -> S_OK, the")) for _, c in calls):
            problems.append("a document was loaded")
    if problems:
        print(f"control {control} in {log}:")
        for p in problems:
            print(f"  {p}")
        print("  its calls:")
        for ms, c in calls:
            if not c.startswith(("AddRef", "Release ->", "QueryInterface", "IWebBrowser2.get_Document -> S_OK, none")):
                print(f"    {ms} {c}")
        sys.exit(1)


main()
