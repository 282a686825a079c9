#!/bin/sh
# ffmpeg as the host's installation has it, for the voice tests: takes the converters' command
# lines (Windows paths) and runs the system's ffmpeg. That ffmpeg has no AMR-NB encoder, so an
# .amr output is written by sox from a temporary 8 kHz WAV.
n=$#
for a in "$@"; do
  set -- "$@" "$(printf '%s' "$a" | tr '\\' '/')"
done
shift "$n"
eval "out=\${$#}"
in="" prev=""
for a in "$@"; do
  [ "$prev" = "-i" ] && in=$a
  prev=$a
done
# Its AMR-NB decoder reports every comfort-noise frame of sox's output; only failures count.
level=error
[ "$(head -c 5 "$in" 2>/dev/null)" = "#!AMR" ] && level=fatal
case "$out" in
*.amr)
  tmp=$(mktemp --suffix=.wav) || exit 1
  ffmpeg -nostdin -y -loglevel error -i "$in" -ar 8000 -ac 1 "$tmp" &&
    sox "$tmp" -t amr-nb -C 7 "$out"
  rc=$?
  rm -f "$tmp"
  exit "$rc"
  ;;
*)
  exec ffmpeg -nostdin -y -loglevel "$level" "$@"
  ;;
esac
