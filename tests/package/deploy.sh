#!/usr/bin/env bash
# tslpack deploy end to end: for the sample package, every winget manifest
# validates against winget's own schemas (../shared/winget-schemas, or
# $TSL_WINGET_SCHEMAS), the SHA-256 is the package's, the return codes are
# the statuses the README documents, intune.json is a win32LobApp by Graph's
# own type definitions (../shared/graph-schemas, or $TSL_GRAPH_SCHEMAS), and
# the detection rule that it gives holds after a silent installation under
# wine64 and fails after the uninstall. Needs the Wine environment of scripts/wine-env.sh and the
# native, win64 and release64 builds. Usage: deploy.sh <build root>
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
root=$1
win64="$root/win64"
tslpack="$root/native/tslpack"
schemas=${TSL_WINGET_SCHEMAS:-$top/../shared/winget-schemas/v1.10.0}
work=$(mktemp -d /tmp/tsl-deploy.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "deploy: FAILED: $1" >&2; failures=$((failures + 1)); }
pass() { echo "deploy: ok: $1"; }
windows_path() { local p="Z:$1"; echo "${p//\//\\}"; }
run_status() {
  timeout 300 "$WINE64" "$win64/package-tests/run_status.exe" "$@" </dev/null | tr -d '\r' | sed -n 's/^status=//p'
}

[ -d "$schemas" ] || { echo "deploy: no winget schemas in $schemas" >&2; exit 1; }

# --- The sample package and its files -------------------------------------------
"$top/scripts/sample-application.sh" "$win64/demo/6.2.1.0/TslyCap6.exe" "$work/application"
"$tslpack" make "$work/application" -o "$work/setup" --setup "$win64/setup.exe" >/dev/null || fail "tslpack make"
package="$work/download/Tessaly6Setup.exe"
mkdir -p "$work/download"
"$tslpack" sfx "$work/setup" -o "$package" --stub "$root/release64/sfx.exe" >/dev/null || fail "tslpack sfx"
out="$work/deploy"
# The vendor's facts from a file, one given over it as an option.
printf 'License: Site licence\nLicenseUrl: https://vendor.example/licence\nPublisherUrl: https://vendor.example/\n' \
  >"$work/vendor.txt"
"$tslpack" deploy "$work/setup" --package "$package" --url https://download.example/tessaly/Tessaly6Setup.exe \
  --metadata "$work/vendor.txt" --support-url https://vendor.example/support -o "$out" 2>"$work/deploy-warnings.txt" ||
  fail "tslpack deploy: $(cat "$work/deploy-warnings.txt")"
grep -q "Tessaly6Setup.exe is not signed" "$work/deploy-warnings.txt" &&
  pass "deploy warns of the unsigned package" || fail "deploy says nothing of the unsigned package"
grep -q "setup.exe is not signed, and it is installed as the uninstaller" "$work/deploy-warnings.txt" &&
  pass "deploy warns of the unsigned setup.exe" || fail "deploy says nothing of the unsigned setup.exe"
# Without a licence there is nothing true to write.
if "$tslpack" deploy "$work/setup" --package "$package" --url https://download.example/T.exe -o "$work/no-licence" \
  2>"$work/no-licence.txt"; then
  fail "deploy wrote manifests without a licence"
else
  grep -q "no licence" "$work/no-licence.txt" && pass "deploy asks for the licence" ||
    fail "deploy without a licence: $(cat "$work/no-licence.txt")"
fi

# --- intune.json and intune-user.json against Graph's own definitions ------------
graph=${TSL_GRAPH_SCHEMAS:-$top/../shared/graph-schemas}/win32LobApp.csdl.xml
if [ -f "$graph" ]; then
  for body in intune.json intune-user.json; do
    while IFS= read -r line; do
      case $line in
        ok:*) pass "${line#ok: }" ;;
        *) fail "$body: $line" ;;
      esac
    done < <(python3 "$top/tests/package/graph-check.py" "$graph" "$out/$body" microsoft.graph.win32LobApp 2>&1)
  done
else
  fail "no Graph definitions in $graph"
fi

# --- Schemas, SHA-256 and return codes ------------------------------------------
# Prints one line per finding; "ok: ..." for what holds.
python3 - "$schemas" "$out" "$package" "$top/README.md" >"$work/checks.txt" 2>&1 <<'PYTHON'
import glob, hashlib, json, os, re, sys
import jsonschema, yaml

schemas, out, package, readme = sys.argv[1:5]
validators = {}
for kind in ("version", "defaultLocale", "installer"):
    with open(os.path.join(schemas, "manifest.%s.1.10.0.json" % kind)) as f:
        schema = json.load(f)
    jsonschema.Draft7Validator.check_schema(schema)
    validators[kind] = jsonschema.Draft7Validator(schema)

def problems(kind, manifest):
    return ["%s: %s" % ("/".join(map(str, e.path)), e.message) for e in validators[kind].iter_errors(manifest)]

manifests = {}
for path in sorted(glob.glob(os.path.join(out, "*.yaml"))):
    with open(path) as f:
        manifest = yaml.safe_load(f)
    kind = manifest.get("ManifestType")
    manifests[kind] = manifest
    found = problems(kind, manifest) if kind in validators else ["unknown ManifestType %r" % kind]
    print("ok: %s validates as %s 1.10.0" % (os.path.basename(path), kind) if not found
          else "FAILED: %s: %s" % (os.path.basename(path), "; ".join(found)))
if sorted(manifests) != ["defaultLocale", "installer", "version"]:
    print("FAILED: the manifests are %s, not version, defaultLocale and installer" % sorted(manifests))
    sys.exit(0)

# The validation can fail: a hash that is no SHA-256, a return code that is
# winget's own success, a switch winget does not know.
installer = manifests["installer"]
for what, change in (("a short hash", lambda m: m["Installers"][0].update(InstallerSha256="ABC")),
                     ("return code 0", lambda m: m["ExpectedReturnCodes"].append(
                         {"InstallerReturnCode": 0, "ReturnResponse": "contactSupport"})),
                     ("an unknown scope", lambda m: m.update(Scope="everyone"))):
    broken = json.loads(json.dumps(installer))
    change(broken)
    print("ok: the schema refuses %s" % what if problems("installer", broken)
          else "FAILED: the schema takes %s" % what)

with open(package, "rb") as f:
    digest = hashlib.sha256(f.read()).hexdigest().upper()
with open(os.path.join(out, "intune.json")) as f:
    intune = json.load(f)
with open(os.path.join(out, "configmgr.json")) as f:
    configmgr = json.load(f)
with open(os.path.join(out, "intune-user.json")) as f:
    intune_user = json.load(f)
with open(os.path.join(out, "configmgr-user.json")) as f:
    configmgr_user = json.load(f)
def notes_sha(settings):
    found = re.search(r"SHA-256 ([0-9A-Fa-f]{64})", settings.get("notes", ""))
    return found.group(1).upper() if found else "none"
shas = {"installer manifest": installer["Installers"][0]["InstallerSha256"].upper(),
        "installer manifest's entry for the user": installer["Installers"][1]["InstallerSha256"].upper(),
        "intune.json's notes": notes_sha(intune),
        "configmgr.json": configmgr["contentSha256"].upper(),
        "intune-user.json's notes": notes_sha(intune_user),
        "configmgr-user.json": configmgr_user["contentSha256"].upper()}
for where, sha in shas.items():
    print("ok: the SHA-256 in the %s is the package's" % where if sha == digest
          else "FAILED: the %s gives SHA-256 %s, the package's is %s" % (where, sha, digest))

# The README's exit-status table: its rows "| status | meaning |".
with open(readme) as f:
    text = f.read()
section = text[text.index("## Command line and exit status"):]
documented = set()
for line in section.splitlines():
    row = re.match(r"^\| *(\d+) *\|", line)
    if row:
        documented.add(int(row.group(1)))
    elif documented and not line.startswith("|"):
        break
expected = {c["InstallerReturnCode"] for c in installer["ExpectedReturnCodes"]}
undocumented = expected - documented
print("ok: each of the %d ExpectedReturnCodes is a status of the README" % len(expected) if not undocumented
      else "FAILED: ExpectedReturnCodes the README does not document: %s" % sorted(undocumented))
# winget knows 0 of an exe installer; every other status has its entry.
missing = documented - {0} - expected
print("ok: every status of the README but 0 has its ExpectedReturnCodes entry" if not missing
      else "FAILED: statuses of the README without an ExpectedReturnCodes entry: %s" % sorted(missing))
# The architecture is the stub's: the x86_64 build's stub here.
architectures = sorted({i["Architecture"] for i in installer["Installers"]})
print("ok: the installer's architecture is the stub's, x64, and Intune's %s" % intune["applicableArchitectures"]
      if architectures == ["x64"] and intune["applicableArchitectures"] == "x64"
      else "FAILED: the architectures are %s (Intune: %s), the stub is x64" % (architectures, intune["applicableArchitectures"]))
locale = manifests["defaultLocale"]
vendor = {"License": "Site licence", "LicenseUrl": "https://vendor.example/licence",
          "PublisherUrl": "https://vendor.example/", "PublisherSupportUrl": "https://vendor.example/support"}
wrong = {k: locale.get(k) for k, v in vendor.items() if locale.get(k) != v}
print("ok: the vendor's facts, from the file and an option, stand in the defaultLocale manifest" if not wrong
      else "FAILED: the defaultLocale manifest gives %s" % wrong)
# winget's "--scope user" finds an entry of its own, whose switches install
# for the current user.
scopes = sorted(i.get("Scope", installer.get("Scope")) for i in installer["Installers"])
user_entries = [i for i in installer["Installers"] if i.get("Scope") == "user"]
print("ok: the installer manifest has an entry for the machine and one for the user" if scopes == ["machine", "user"]
      else "FAILED: the installer entries' scopes are %s" % scopes)
if user_entries and "-currentuser" in user_entries[0].get("InstallerSwitches", {}).get("Silent", ""):
    print("ok: the user's entry installs silently for the current user")
else:
    print("FAILED: the user's entry has no silent switch with -currentuser")
# The other lists of the statuses: where setup ends with each
# (docs/exit-status.md) and what a deployment tool makes of each
# (docs/deployment.md) hold the README's statuses, and no other.
for doc in ("docs/exit-status.md", "docs/deployment.md"):
    with open(os.path.join(os.path.dirname(readme), doc)) as f:
        listed = {int(m.group(1)) for m in (re.match(r"^\| *(\d+) *\|", line) for line in f) if m}
    print("ok: %s lists every status of the README and no other" % doc if listed == documented
          else "FAILED: %s lists %s; the README %s" % (doc, sorted(listed), sorted(documented)))
for name, settings in (("intune.json", intune), ("configmgr.json", configmgr),
                       ("intune-user.json", intune_user), ("configmgr-user.json", configmgr_user)):
    codes = {c["returnCode"] for c in settings["returnCodes"]}
    print("ok: %s names every status of the README and no other" % name if codes == documented
          else "FAILED: %s names %s; the README %s" % (name, sorted(codes), sorted(documented)))
PYTHON
while IFS= read -r line; do
  case $line in
    ok:*) pass "${line#ok: }" ;;
    *) fail "$line" ;;
  esac
done <"$work/checks.txt"

# --- The detection rule against an installation under wine64 ---------------------
# The rule as intune.json gives it: key, value, view, file and version.
rule=$(python3 - "$out/intune.json" <<'PYTHON'
import json, sys
rules = [r for r in json.load(open(sys.argv[1]))["rules"] if r["ruleType"] == "detection"]
registry = [r for r in rules if r["@odata.type"].endswith("RegistryRule")][0]
file = [r for r in rules if r["@odata.type"].endswith("FileSystemRule")][0]
assert registry["operationType"] == "exists" and file["operationType"] == "version"
assert file["operator"] == "greaterThanOrEqual"
view = lambda r: "32" if r["check32BitOn64System"] else "64"
for value in (registry["keyPath"], registry["valueName"], view(registry),
              file["path"] + "\\" + file["fileOrFolderName"], view(file), file["comparisonValue"]):
    print(value)
PYTHON
) || fail "intune.json has no registry and file detection rule"
mapfile -t rule <<<"$rule"
key=${rule[0]:-} value=${rule[1]:-} key_view=${rule[2]:-} program=${rule[3]:-} program_view=${rule[4]:-}
least=${rule[5]:-}

# holds: 0 when every rule holds, else 1; says what it saw.
holds() {
  local seen=0 version
  if timeout 60 "$WINE64" reg query "$key" /v "$value" "/reg:$key_view" </dev/null >"$work/reg.txt" 2>&1; then
    echo "  registry: $(tr -d '\r' <"$work/reg.txt" | grep -F "$value" | sed 's/^ *//')"
  else
    echo "  registry: no value \"$value\" under $key ($key_view-bit view)"
    seen=1
  fi
  version=$(timeout 60 "$WINE64" "$win64/package-tests/file_version_probe.exe" "$program" "$program_view" </dev/null |
    tr -d '\r')
  echo "  file: $program: $version"
  case $version in
    version=*)
      version=${version#version=}
      [ "$(printf '%s\n%s\n' "$least" "$version" | sort -V | head -n1)" = "$least" ] || seen=1
      ;;
    *) seen=1 ;;
  esac
  return $seen
}

holds >"$work/before.txt" && fail "the detection rule holds before any installation: $(cat "$work/before.txt")" ||
  pass "before the installation the detection rule fails"
status=$(run_status "$(windows_path "$package")" -s)
[ "$status" = 0 ] && pass "the sample package installs silently with status 0" || fail "the install ended with status '$status'"
if holds >"$work/after.txt"; then
  pass "after the installation the detection rule holds:
$(cat "$work/after.txt")"
else
  fail "after the installation the detection rule fails:
$(cat "$work/after.txt")"
fi
uninstaller=$(timeout 60 "$WINE64" reg query "$key" /v "$value" "/reg:$key_view" </dev/null | tr -d '\r' |
  sed -n "s/^ *$value *REG_SZ *//p")
unix_uninstaller=$(timeout 60 "$WINE64" winepath -u "$uninstaller\\TslUnInst.exe" 2>/dev/null)
timeout 300 "$WINE64" "$uninstaller\\TslUnInst.exe" -s </dev/null >/dev/null 2>&1
for _ in $(seq 1 300); do
  [ -e "$unix_uninstaller" ] || break
  sleep 0.1
done
if holds >"$work/removed.txt" || ! grep -q '^  registry: no value' "$work/removed.txt" ||
  ! grep -q '^  file: .*: missing' "$work/removed.txt"; then
  fail "after the uninstall the detection rule, or a part of it, still holds: $(cat "$work/removed.txt")"
else
  pass "after the uninstall the detection rule fails:
$(cat "$work/removed.txt")"
fi

# --- The user-context deployment, as a person without administrator rights --------
# The package made around the build that answers "not elevated", installed
# with the switches of the user's winget entry; the rule that
# intune-user.json gives (the user's "Path" value) holds, then fails after
# the uninstall, and the machine's rule never holds.
user_rule=$(python3 - "$out/intune-user.json" "$out/Corvantis.Tessaly6.installer.yaml" <<'PYTHON'
import json, sys, yaml
rules = [r for r in json.load(open(sys.argv[1]))["rules"] if r["ruleType"] == "detection"]
registry = [r for r in rules if r["@odata.type"].endswith("RegistryRule")][0]
assert registry["operationType"] == "exists" and registry["keyPath"].startswith("HKEY_CURRENT_USER\\")
entry = [i for i in yaml.safe_load(open(sys.argv[2]))["Installers"] if i.get("Scope") == "user"][0]
print(registry["keyPath"])
print(registry["valueName"])
print(entry["InstallerSwitches"]["Silent"])
PYTHON
) || fail "intune-user.json has no registry detection rule, or the manifest no user entry"
mapfile -t user_rule <<<"$user_rule"
user_key=${user_rule[0]:-} user_value=${user_rule[1]:-} user_switches=${user_rule[2]:-}
user_holds() { timeout 60 "$WINE64" reg query "$user_key" /v "$user_value" </dev/null >"$work/user-reg.txt" 2>&1; }

"$tslpack" make "$work/application" -o "$work/user-setup" --setup "$win64/standard-user-setup.exe" >/dev/null ||
  fail "tslpack make (standard user's build)"
user_package="$work/download/Tessaly6SetupUser.exe"
"$tslpack" sfx "$work/user-setup" -o "$user_package" --stub "$root/release64/sfx.exe" >/dev/null ||
  fail "tslpack sfx (standard user's build)"
user_holds && fail "the user's detection rule holds before the installation"
# shellcheck disable=SC2086  # the switches are words of their own
status=$(run_status "$(windows_path "$user_package")" $user_switches)
[ "$status" = 0 ] && pass "the package installs for the current user with \"$user_switches\", status 0" ||
  fail "the installation for the current user ended with status '$status'"
if user_holds; then
  pass "after it the user's detection rule holds: $(tr -d '\r' <"$work/user-reg.txt" | grep -F "$user_value" | sed 's/^ *//')"
else
  fail "after the installation for the current user the user's detection rule fails: $(cat "$work/user-reg.txt")"
fi
timeout 60 "$WINE64" reg query "$key" /v "$value" "/reg:$key_view" </dev/null >/dev/null 2>&1 &&
  fail "the installation for the current user wrote the machine's value $key"
user_dir=$(tr -d '\r' <"$work/user-reg.txt" | sed -n "s/^ *$user_value *REG_SZ *//p")
unix_user_uninstaller=$(timeout 60 "$WINE64" winepath -u "$user_dir\\TslUnInst.exe" 2>/dev/null)
status=$(run_status "$user_dir\\TslUnInst.exe" -quiet)
[ "$status" = 0 ] && pass "its uninstaller ends with status 0" || fail "its uninstaller ended with status '$status'"
for _ in $(seq 1 300); do
  [ -e "$unix_user_uninstaller" ] || break
  sleep 0.1
done
user_holds && fail "after the uninstall the user's detection rule still holds" ||
  pass "after the uninstall the user's detection rule fails"

[ "$failures" -eq 0 ] || exit 1
echo "deploy: the winget manifests validate; SHA-256, return codes and the detection rule hold"
