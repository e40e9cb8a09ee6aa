#!/usr/bin/env python3
"""Finishes the LV2 description that JUCE 7.0.5 writes into the bundle, so that it says what the
plug-in does in the LV2 vocabulary and lv2_validate finds nothing of ours to report.

- Choice scale points: JUCE writes them as normalised values (0, 0.5, 1) while the parameter's
  range runs over the item indices (0 to N-1); the k-th becomes k, so hosts label items rightly.
- Maker URIs: the company settings stay empty (so the VST3 factory reports no web address or
  e-mail), which leaves empty URIs (<>) that would resolve against the bundle's own folder.
- Port properties are for ports: JUCE also puts lv2:enumeration and lv2:toggled on its
  lv2:Parameters, where hosts read choices and switches from the scale points instead.
- The plug-in is a doap:Project, the subject of its doap:maintainer and doap:release.
- UI: ui:noUserResize is a feature, not extension data, and the options interface is extension
  data, not a feature.
- The keys of the state the framework writes into presets ("Program", "StateString") are declared,
  with labels.
Running it twice changes nothing more.
usage: finish_description.py BUNDLE_DIR PLUGIN_URI HOMEPAGE MAILTO
"""
import os
import re
import sys


def label_scale_points(block: str) -> str:
    if "lv2:enumeration" not in block:
        return block
    counter = iter(range(1 << 16))
    return re.sub(r"rdf:value [-+0-9.eE]+ ;", lambda _: f"rdf:value {next(counter)} ;", block)


def drop_port_properties_of_parameters(block: str) -> str:
    if "a lv2:Parameter" not in block:
        return block
    return re.sub(r"\n\tlv2:portProperty [^;]*;", "", block)


# The keys of the state the framework saves: the program's index, and the plug-in's own state.
STATE_KEYS = {
    "Program": "The index of the program a preset selects.",
    "StateString": "The plug-in's own state, as the framework encodes it.",
}


def declare_state_keys(text: str, plugin_uri: str) -> str:
    for key, comment in STATE_KEYS.items():
        subject = f"<{plugin_uri}:{key}>"
        if f"{subject}\n" not in text:
            text = text.rstrip("\n") + (
                f"\n\n{subject}\n\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property> ;\n"
                f'\trdfs:label "{key}" ;\n\trdfs:comment "{comment}" .\n'
            )
    return text


def finish_dsp(text: str, homepage: str, mailbox: str, plugin_uri: str) -> str:
    blocks = [label_scale_points(block) for block in text.split("\n\n")]
    blocks = [drop_port_properties_of_parameters(block) for block in blocks]
    text = "\n\n".join(blocks)
    text = text.replace("foaf:homepage <> ;", f"foaf:homepage <{homepage}> ;")
    text = text.replace("foaf:mbox <> ;", f"foaf:mbox <{mailbox}> ;")
    text = text.replace("\ta lv2:Plugin ;", "\ta lv2:Plugin , doap:Project ;")
    return declare_state_keys(text, plugin_uri)


def remove_from_list(text: str, predicate: str, item: str) -> str:
    """Removes one item from the object list that follows a predicate in a Turtle block."""
    pattern = re.compile(rf"(\t{re.escape(predicate)}\n)((?:\t\t[^\n]*\n)+)")

    def without_item(match: "re.Match[str]") -> str:
        lines = match.group(2).rstrip("\n").split("\n")
        terminator = lines[-1].rstrip()[-1]
        names = [line.strip().rstrip(",;").strip() for line in lines]
        kept = [name for name in names if name != item]
        return match.group(1) + "".join(
            f"\t\t{name} {',' if index + 1 < len(kept) else terminator}\n" for index, name in enumerate(kept))

    return pattern.sub(without_item, text)


def finish_ui(text: str) -> str:
    text = remove_from_list(text, "lv2:extensionData", "ui:noUserResize")
    return remove_from_list(text, "lv2:optionalFeature", "opts:interface")


def rewrite(path: str, change) -> None:
    with open(path, encoding="utf-8") as ttl:
        text = ttl.read()
    with open(path, "w", encoding="utf-8") as ttl:
        ttl.write(change(text))


def main(bundle: str, plugin_uri: str, homepage: str, mailbox: str) -> None:
    rewrite(os.path.join(bundle, "dsp.ttl"), lambda text: finish_dsp(text, homepage, mailbox, plugin_uri))
    rewrite(os.path.join(bundle, "ui.ttl"), finish_ui)


if __name__ == "__main__":
    main(*sys.argv[1:5])
