#!/usr/bin/env bash
# The printing test once more, with the queue's folder in a build inside a
# folder only its owner may enter, as a home folder is. Started by root, the
# daemon runs its filters as lp, which cannot pass such a folder: what they
# need must lie elsewhere. Other users' daemons run the filters as themselves.
# Usage: private_folder.sh TEST_PROGRAM QUEUE_SCRIPT
set -uo pipefail
[ "$(id -u)" -eq 0 ] || { echo "for root only: a user's daemon runs its filters as that user"; exit 77; }
private=$(mktemp -d)
chmod 700 "$private"
dir=$private/checkout/build/cups
trap 'bash "$2" stop "$dir"; rm -rf "$private"' EXIT
bash "$2" start "$dir"
KV_CUPS_DIR=$dir "$1" --gtest_filter=-CupsInstance.*
