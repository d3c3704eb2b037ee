// Only here to carry the precompiled Qt headers the tests share.
