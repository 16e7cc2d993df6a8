miratos_bench(route_read LIBS miratos_route)
