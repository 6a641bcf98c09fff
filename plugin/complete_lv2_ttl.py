#!/usr/bin/env python3
"""Completes the LV2 bundle's Turtle files after JUCE's manifest helper wrote them.

JUCE 7.0.5 writes metadata that the LV2 schemas reject and leaves out what a
host uses to file the plug-in. Run after every link (the helper rewrites the
files each time); running it twice changes nothing.

  complete_lv2_ttl.py BUNDLE_DIR LICENCE_URI

- the plug-in is a doap:Project and an lv2:CompressorPlugin, with a licence;
- an empty maintainer e-mail (foaf:mbox <>) is dropped;
- parameters: lv2:portProperty belongs to ports only and is dropped (the scale
  points still name the steps); ranges of float parameters are written as
  decimals; scale point values are written in the parameter's own range (JUCE
  writes them normalised to 0..1 while the range is not);
- the state property the factory presets set ("Program") is declared;
- the UI lists each of its features and extension data under the right key.
"""

import re
import sys
from pathlib import Path


def decimal(text):
    value = float(text)
    result = repr(round(value, 6))
    return result if "." in result or "e" in result else result + ".0"


def complete_parameter(block):
    """One 'plug:x\\n\\ta lv2:Parameter ; ... .' block."""
    if "\ta lv2:Parameter ;" not in block:
        return block
    block = re.sub(r"\tlv2:portProperty [^;]*;\n", "", block)

    bounds = {}
    for key in ("default", "minimum", "maximum"):
        match = re.search(r"(\tlv2:%s )(-?[0-9.eE+-]+)(\s*[;.\t])" % key, block)
        if match:
            bounds[key] = float(match.group(2))
            block = block[:match.start(2)] + decimal(match.group(2)) + block[match.end(2):]

    low, high = bounds.get("minimum", 0.0), bounds.get("maximum", 1.0)
    if "lv2:scalePoint" in block and not (low == 0.0 and high == 1.0):
        # Only values still in 0..1 are rescaled, so a second run is a no-op.
        points = [float(v) for v in re.findall(r"rdf:value (-?[0-9.eE+-]+) ;", block)]
        if len(points) > 1 and all(0.0 <= p <= 1.0 for p in points) and max(points) == 1.0:
            # JUCE writes step i of n as i / (n - 1), rounded: recompute it exactly.
            index = iter(range(len(points)))
            step = (high - low) / (len(points) - 1)
            block = re.sub(r"(rdf:value )(-?[0-9.eE+-]+)( ;)",
                           lambda m: m.group(1) + decimal(low + next(index) * step) + m.group(3),
                           block)
    return block


def complete_dsp(text, licence):
    blocks = text.split("\n\n")
    text = "\n\n".join(complete_parameter(b) for b in blocks)

    text = re.sub(r"\t\tfoaf:mbox <> ;\n", "", text)
    if "lv2:CompressorPlugin" not in text:
        text = text.replace("\ta lv2:Plugin ;\n",
                            "\ta lv2:Plugin , lv2:CompressorPlugin , doap:Project ;\n"
                            "\tdoap:license <%s> ;\n" % licence, 1)
    return text


def complete_manifest(text, uri):
    program = "<%s:Program>" % uri
    if program not in text or "rdfs:label \"Program\"" in text:
        return text
    if "@prefix rdf:" not in text:
        text = "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n" + text
    return text.rstrip("\n") + (
        "\n\n%s\n"
        "\ta rdf:Property ;\n"
        "\trdfs:label \"Program\" ;\n"
        "\trdfs:comment \"Index of the factory preset a preset recalls.\" ;\n"
        "\trdfs:range xsd:int .\n" % program)


def complete_ui(text):
    features = {"ui:noUserResize", "ui:resize", "opts:options"}
    extension_data = {"ui:idleInterface", "opts:interface", "ui:resize"}

    def listed(key):
        match = re.search(r"\t%s\n((?:\t\t[^\n]*\n)+)" % re.escape(key), text)
        if not match:
            return None, set()
        items = {item.strip(" ,;\n\t") for item in match.group(1).split(",")}
        return match, {i for i in items if i}

    ext_match, ext = listed("lv2:extensionData")
    opt_match, opt = listed("lv2:optionalFeature")
    if ext_match is None or opt_match is None:
        return text

    wanted_ext = sorted((ext | opt) & extension_data)
    wanted_opt = sorted((ext | opt) & features)

    def render(items):
        return "".join("\t\t%s%s\n" % (item, " ;" if i == len(items) - 1 else " ,") for i, item in enumerate(items))

    # Replace the later block first so that the earlier match stays valid.
    for match, items in sorted(((ext_match, wanted_ext), (opt_match, wanted_opt)),
                               key=lambda pair: pair[0].start(), reverse=True):
        text = text[:match.start(1)] + render(items) + text[match.end(1):]
    return text


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: complete_lv2_ttl.py BUNDLE_DIR LICENCE_URI")
    bundle, licence = Path(sys.argv[1]), sys.argv[2]

    manifest = bundle / "manifest.ttl"
    match = re.search(r"^<([^>]*)>\n\ta lv2:Plugin ;", manifest.read_text(), re.MULTILINE)
    if match is None:
        sys.exit("no plug-in in %s" % manifest)
    uri = match.group(1)

    for name, change in (("dsp.ttl", lambda t: complete_dsp(t, licence)),
                         ("manifest.ttl", lambda t: complete_manifest(t, uri)),
                         ("ui.ttl", complete_ui)):
        path = bundle / name
        if path.exists():
            original = path.read_text()
            updated = change(original)
            if updated != original:
                path.write_text(updated)


if __name__ == "__main__":
    main()
