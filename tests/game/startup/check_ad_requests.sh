#!/usr/bin/env bash
# check_ad_requests.sh FILE none|all|after T
# Checks every request the ads stand-in recorded: "none" personalised, "all"
# personalised, or "after T": none before T seconds, every one from T on and
# at least one such. Non-personalised means no keyword, "npa" "1" and both
# consent flags false.
set -uo pipefail
file=$1
mode=$2
at=${3:-0}
[[ -s $file ]] || { echo "no requests recorded in $file"; exit 1; }
bad=0
later=0
while IFS= read -r line; do
  t=$(sed -E 's/.*"t":([0-9.]+).*/\1/' <<<"$line")
  personal='"keywords":["game"]'
  plain='"keywords":[],"extras":{"npa":"1"},"consent":{"gdpr.consent":false,"privacy.consent":false}'
  want=plain
  case $mode in
    all) want=personal ;;
    after) if awk -v t="$t" -v a="$at" 'BEGIN { exit !(t >= a) }'; then want=personal; later=$((later + 1)); fi ;;
  esac
  if [[ $want == personal ]]; then
    [[ $line == *"$personal"* && $line == *'"gdpr.consent":true,"privacy.consent":true'* ]] || { echo "not personalised: $line"; bad=1; }
  else
    [[ $line == *"$plain"* ]] || { echo "personalised without a yes: $line"; bad=1; }
  fi
done <"$file"
if [[ $mode == after && $later -eq 0 ]]; then echo "no request after ${at} s"; bad=1; fi
exit $bad
