#!/usr/bin/env python3
"""Checks a JSON body against Microsoft Graph's own type definitions (an
OData CSDL excerpt): every property known to its type or a base type, each
value of its property's type, enum values members of their enum (a flags
enum takes members joined by commas), every non-nullable property given
(except what the service sets on creation), and "@odata.type" on every
object, naming a type that is not abstract and fits where it stands.

Usage: graph-check.py <csdl.xml> <body.json> <qualified type>
Prints "ok: ..." or one "FAILED: ..." line per finding; also
--self-test, which shows that broken bodies are refused."""
import copy
import json
import sys
import xml.etree.ElementTree as ET

EDM = "{http://docs.oasis-open.org/odata/ns/edm}"
# Set by the service when the object is made: a body to create one leaves them out.
SET_BY_SERVICE = {"id", "createdDateTime", "lastModifiedDateTime"}


class Schema:
    def __init__(self, path):
        root = ET.parse(path).getroot()
        schema = root.find(".//" + EDM + "Schema")
        self.namespace = schema.get("Namespace")
        self.alias = schema.get("Alias")
        self.structured, self.enums = {}, {}
        for kind in ("EntityType", "ComplexType"):
            for element in schema.findall(EDM + kind):
                self.structured[element.get("Name")] = {
                    "base": self.local(element.get("BaseType")),
                    "abstract": element.get("Abstract") == "true",
                    "properties": {p.get("Name"): (p.get("Type"), p.get("Nullable", "true") != "false")
                                   for p in element.findall(EDM + "Property")},
                }
        for element in schema.findall(EDM + "EnumType"):
            self.enums[element.get("Name")] = (element.get("IsFlags") == "true",
                                               {m.get("Name") for m in element.findall(EDM + "Member")})

    def local(self, name):
        if not name:
            return None
        for prefix in (self.namespace + ".", (self.alias or "") + "."):
            if name.startswith(prefix):
                return name[len(prefix):]
        return name

    def properties(self, name):
        result = {}
        while name:
            result = {**self.structured[name]["properties"], **result}
            name = self.structured[name]["base"]
        return result

    def derives(self, name, base):
        while name:
            if name == base:
                return True
            name = self.structured[name]["base"]
        return False


def check(schema, value, type_name, where, findings):
    if type_name.startswith("Collection("):
        if not isinstance(value, list):
            findings.append("%s: not a collection" % where)
            return
        for i, item in enumerate(value):
            check(schema, item, type_name[len("Collection("):-1], "%s[%d]" % (where, i), findings)
        return
    primitive = {"Edm.String": str, "Edm.Boolean": bool, "Edm.DateTimeOffset": str, "Edm.Binary": str}
    if type_name in primitive:
        if not isinstance(value, primitive[type_name]):
            findings.append("%s: %r is no %s" % (where, value, type_name))
        return
    if type_name in ("Edm.Int32", "Edm.Int64"):
        bits = 31 if type_name == "Edm.Int32" else 63
        if not isinstance(value, int) or isinstance(value, bool) or not -2 ** bits <= value < 2 ** bits:
            findings.append("%s: %r is no %s" % (where, value, type_name))
        return
    name = schema.local(type_name)
    if name in schema.enums:
        flags, members = schema.enums[name]
        values = value.split(",") if isinstance(value, str) and flags else [value]
        if not isinstance(value, str) or any(v not in members for v in values):
            findings.append("%s: %r is no value of %s (%s)" % (where, value, name, ", ".join(sorted(members))))
        return
    if name not in schema.structured:
        findings.append("%s: the type %s is not in the definitions" % (where, type_name))
        return
    if not isinstance(value, dict):
        findings.append("%s: %r is no %s object" % (where, value, name))
        return
    given = value.get("@odata.type")
    prefix = "#" + schema.namespace + "."
    if not isinstance(given, str) or not given.startswith(prefix):
        findings.append("%s: no @odata.type (a %s)" % (where, name))
        return
    actual = given[len(prefix):]
    if actual not in schema.structured or not schema.derives(actual, name):
        findings.append("%s: @odata.type %s is no %s" % (where, given, name))
        return
    if schema.structured[actual]["abstract"]:
        findings.append("%s: @odata.type %s is abstract" % (where, given))
        return
    known = schema.properties(actual)
    for key, item in value.items():
        if key == "@odata.type":
            continue
        if key not in known:
            findings.append("%s: %s has no property %r" % (where, actual, key))
            continue
        property_type, nullable = known[key]
        if item is None:
            if not nullable:
                findings.append("%s.%s: null, but it is not nullable" % (where, key))
            continue
        check(schema, item, property_type, "%s.%s" % (where, key), findings)
    for key, (_, nullable) in known.items():
        if not nullable and key not in value and key not in SET_BY_SERVICE:
            findings.append("%s: %s needs %r (not nullable)" % (where, actual, key))


def findings_of(schema, body, type_name):
    findings = []
    check(schema, body, type_name, "$", findings)
    return findings


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    schema = Schema(argv[1])
    with open(argv[2]) as f:
        body = json.load(f)
    findings = findings_of(schema, body, argv[3])
    for finding in findings:
        print("FAILED: %s" % finding)
    if not findings:
        print("ok: %s is a %s by Graph's definitions: every property known and of its type, every enum value "
              "valid, every non-nullable property given, @odata.type on each of its %d objects"
              % (argv[2].split("/")[-1], argv[3], json.dumps(body).count("@odata.type")))
    # The check can fail: each of these breaks one rule.
    breakages = {
        "a property Graph does not have": lambda b: b.update(detectionRules=[]),
        "an enum value that is no member": lambda b: b["installExperience"].update(runAsAccount="admin"),
        "a flags value with a member that is none": lambda b: b.update(applicableArchitectures="x86,arm64"),
        "a non-nullable property left out": lambda b: b["rules"][0].pop("operator"),
        "an object without @odata.type": lambda b: b["returnCodes"][0].pop("@odata.type"),
        "the abstract rule type": lambda b: b["rules"][0].update({"@odata.type": "#microsoft.graph.win32LobAppRule"}),
        "a number where a text belongs": lambda b: b.update(setupFilePath=7),
        "a text where a 32-bit number belongs": lambda b: b["returnCodes"][0].update(returnCode="0"),
    }
    for what, breakage in breakages.items():
        broken = copy.deepcopy(body)
        try:
            breakage(broken)
        except (KeyError, IndexError, AttributeError):
            print("FAILED: the body has no place to show %s" % what)
            continue
        print("ok: the check refuses %s" % what if findings_of(schema, broken, argv[3])
              else "FAILED: the check takes %s" % what)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
