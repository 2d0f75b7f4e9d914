#!/usr/bin/env bash
# Makes the screenshots of docs/screenshots with a simulated terminal: the settings page of a
# type-224 terminal on its System tab, the monitoring page of a generation-1 terminal, and its
# plot after a minute of the session, in both languages and themes at 800×640 and 1366×768.
# Needs xvfb-run, xdotool and ImageMagick (make demo installs them).
# usage: tools/screenshots.sh [BUILD_DIR] [OUT_DIR] [PLOT_SECONDS]
set -euo pipefail
build=${1:-build}
out=${2:-docs/screenshots}
plotSeconds=${3:-60}
mkdir -p "$out"

# shot NAME WxH SECONDS CLICK_Y PROGRAM_ARGS…: the screen after SECONDS, with a click at the
# left of row CLICK_Y first (0: none).
shot() {
    local name=$1 size=$2 seconds=$3 click=$4
    shift 4
    coproc SIM { exec "$build/bin/quorvel-devsim" --gen 1 --type 224; }
    local tty
    read -r tty <&"${SIM[0]}"
    xvfb-run -a -s "-screen 0 ${size}x24" bash -c '
        "$0" --no-scan --port "$1" -geometry "$2+0+0" "${@:6}" &
        sleep "$3"
        if [ "$4" != 0 ]; then xdotool mousemove 200 "$4" click 1; sleep 1; fi
        import -window root "$5"
        kill %1' "$build/bin/quorvel" "$tty" "$size" "$seconds" "$click" "$out/$name.png" "$@"
    kill "$SIM_PID" 2>/dev/null || true
    wait "$SIM_PID" 2>/dev/null || true
    echo "$out/$name.png"
}

for size in 800x640 1366x768; do
    for lang in ru en; do
        for theme in dark light; do
            common=(--lang "$lang" --do "theme:$theme")
            shot "settings-system-$theme-$lang-$size" "$size" 8 548 \
                "${common[@]}" --do wait-settings --do page:settings
            shot "monitor-gen1-$theme-$lang-$size" "$size" 7 0 "${common[@]}" --do page:monitor
        done
    done
    shot "plot-minute-dark-ru-$size" "$size" $((plotSeconds + 6)) 0 --lang ru --do page:monitor \
        --do "sleep:$plotSeconds" --do plot:_Speed,_ExternalVoltage
    shot "plot-minute-light-en-$size" "$size" $((plotSeconds + 6)) 0 --lang en --do theme:light \
        --do page:monitor --do "sleep:$plotSeconds" --do plot:_Speed,_ExternalVoltage
done
