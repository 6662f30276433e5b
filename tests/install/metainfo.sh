# The installed AppStream metainfo passes appstreamcli's validation without the network.
set -euo pipefail
source "${BASH_SOURCE[0]%/*}/common.sh"
need appstreamcli appstream
metainfo=$prefix/share/metainfo/tessor-pak-editor.metainfo.xml
appstreamcli validate --no-net "$metainfo"
for provided in '<binary>tessor-pak-editor</binary>' '<binary>tessor-pak</binary>' \
  '<project_license>MIT</project_license>' '<launchable type="desktop-id">tessor-pak-editor.desktop'; do
  grep -qF "$provided" "$metainfo" || fail "the metainfo lacks $provided"
done
echo "ok: binaries, licence and launchable named"
