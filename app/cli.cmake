# Command line and scenario-script parsing for the airtime executable.
airtime_library(airtime_app_cli SOURCES options.cpp scenario_script.cpp DEPS airtime_engine_log airtime_engine_text_file airtime_engine_render)
target_compile_definitions(airtime_app_cli PRIVATE AIRTIME_VERSION="${PROJECT_VERSION}")
