# Command line and scenario-script parsing for the airtime executable.
airtime_library(airtime_app_cli SOURCES options.cpp scenario_script.cpp replay_file.cpp DEPS airtime_engine_log airtime_engine_text_file airtime_engine_render)
target_compile_definitions(airtime_app_cli PRIVATE AIRTIME_VERSION="${PROJECT_VERSION}")
# Replays name the physics library they were ridden with.
pkg_check_modules(AIRTIME_REPLAY_BULLET QUIET bullet)
target_compile_definitions(airtime_app_cli PRIVATE AIRTIME_BULLET_VERSION="${AIRTIME_REPLAY_BULLET_VERSION}")
