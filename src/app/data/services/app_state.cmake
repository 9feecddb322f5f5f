# The services of src/app/data/services that belong to quelmo_app_state (included by
# src/CMakeLists.txt once that layer exists).
target_sources(quelmo_app_state PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/auth_service.cpp ${CMAKE_CURRENT_LIST_DIR}/auth_service.h
    ${CMAKE_CURRENT_LIST_DIR}/sync_records.cpp ${CMAKE_CURRENT_LIST_DIR}/sync_records.h
    ${CMAKE_CURRENT_LIST_DIR}/sync_pull_store.cpp ${CMAKE_CURRENT_LIST_DIR}/sync_pull_store.h
    ${CMAKE_CURRENT_LIST_DIR}/sync_service.cpp ${CMAKE_CURRENT_LIST_DIR}/sync_service.h
)
