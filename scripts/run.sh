#!/bin/bash
# Sets up a fresh Debian 12 machine, builds the program and starts it.
#
#   scripts/run.sh           the program on its default local store (SQLite), with the user's
#                            own settings
#   scripts/run.sh --demo    the program against loopback doubles of the Corvane platform and
#                            the Velnor ERP, with a small sample shop and a demo account
#                            (user "demo@corvane.example.com", password "demo1234"), on a
#                            profile of its own under build/run/demo
#
# CORVANE_SKIP_INSTALL=1 skips the package step on a machine that already has them;
# CORVANE_RUN_SKIP_BUILD=1 with CORVANE_RUN_BUILD_DIR starts what an earlier build made. Needs a
# desktop session (DISPLAY or WAYLAND_DISPLAY); on a machine without one, run it under
# "xvfb-run -a scripts/run.sh".
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${CORVANE_RUN_BUILD_DIR:-$root/build/run}

demo=0
case "${1:-}" in
  "") ;;
  --demo) demo=1 ;;
  *) echo "uso: scripts/run.sh [--demo]" >&2; exit 2 ;;
esac

[[ ${CORVANE_SKIP_INSTALL:-0} == 1 ]] || scripts/install-deps.sh

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "No hay sesión gráfica (DISPLAY). Ejecuta: xvfb-run -a scripts/run.sh $*" >&2
  exit 1
fi

targets=(corvane_local)
[[ $demo == 1 ]] && targets+=(corvane_platform_double corvane_erp_double)
if [[ ${CORVANE_RUN_SKIP_BUILD:-0} != 1 ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
fi

if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
  export XDG_RUNTIME_DIR=$(mktemp -d) && chmod 0700 "$XDG_RUNTIME_DIR"
fi

if [[ $demo == 0 ]]; then
  exec "$build/src/app/corvane_local"
fi

# ---- Demo: the doubles on loopback and a profile of the demo's own ----
profile=${CORVANE_DEMO_DIR:-$build/demo}
mkdir -p "$profile/base"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

cat > "$profile/platform-seed.json" <<'JSON'
{
  "users": [{"user": "demo@corvane.example.com", "clave": "demo1234", "usuarioId": 1,
             "empresaId": 1, "sucursalId": 17, "rol": "ADMIN", "correo": "demo@corvane.example.com"}],
  "sucursales": [{"id": 17, "nombre": "Tienda Centro", "estatus": "A"}],
  "categorias": [{"clave": "CAF", "nombre": "Café"}],
  "articulos": [
    {"clave": "CAF-001", "nombre": "Café de Chiapas 500 g", "precio": 149.5, "existencia": 24},
    {"clave": "CAF-002", "nombre": "Café de Veracruz 1 kg", "precio": 279.0, "existencia": 10},
    {"clave": "TAZ-010", "nombre": "Taza de barro", "precio": 85.0, "existencia": 40}
  ]
}
JSON

"$build/tests/platform/corvane_platform_double" --seed "$profile/platform-seed.json" \
  --port-file "$profile/platform.port" >"$profile/platform.log" 2>&1 &
pids+=($!)
"$build/tests/erp/corvane_erp_double" --email demo@corvane.example.com --password demo1234 --branch 17 \
  --tokens "$profile/erp-tokens.txt" \
  >"$profile/erp.log" 2>&1 &
pids+=($!)

for _ in $(seq 100); do
  [[ -s $profile/platform.port ]] && grep -q '^LOGIN_BASE ' "$profile/erp.log" && break
  sleep 0.1
done
platform_port=$(head -n1 "$profile/platform.port")
export CORVANE_ERP_API_BASE=$(sed -n 's/^API_BASE //p' "$profile/erp.log")
export CORVANE_ERP_LOGIN_BASE=$(sed -n 's/^LOGIN_BASE //p' "$profile/erp.log")
export CORVANE_SETTINGS_FILE=$profile/settings.ini
export CORVANE_BASE_DIR=$profile/base
export CORVANE_PROBE_HOST=localhost
[[ -f $CORVANE_SETTINGS_FILE ]] || printf '[General]\nurlApi=http://127.0.0.1:%s/\n' "$platform_port" >"$CORVANE_SETTINGS_FILE"
# A profile kept from an earlier demo points at the new platform port.
sed -i "s#^urlApi=.*#urlApi=http://127.0.0.1:$platform_port/#" "$CORVANE_SETTINGS_FILE"

echo "Plataforma de prueba en http://127.0.0.1:$platform_port/ ; ERP de prueba en $CORVANE_ERP_API_BASE"
echo "Inicia sesión con demo@corvane.example.com / demo1234"
"$build/src/app/corvane_local"
