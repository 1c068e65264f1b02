# Fuzz targets of the library: image decoding, image analysis, decryption.
quorvel_fuzz(fuzz_image_decode SOURCES ImageDecodeFuzz.cpp LIBS engine_render)
quorvel_fuzz(fuzz_image_ops SOURCES ImageOpsFuzz.cpp LIBS toolkit_image)
quorvel_fuzz(fuzz_aes_decrypt SOURCES AesDecryptFuzz.cpp LIBS services)
