namespace airtime::test {}
